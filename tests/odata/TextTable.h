// The real text table for tests that look at user texts (the stores' failure messages).
#pragma once

#include "core/LocalizationManager.h"
#include "core/Resources.h"
#include "core/UiText.h"

namespace tovix::odata::test {

// Loads ui.csv in English and makes it the source of UiText until the object ends.
class RealTextTable
{
public:
    RealTextTable()
    {
        auto &texts = core::LocalizationManager::Instance();
        texts.LoadTableFromPath(core::ResourcePath(QStringLiteral("ui.csv")));
        texts.SetLanguage(1);
        core::setUiTextProvider([&texts](QStringView key) { return texts.GetText(key); });
    }
    ~RealTextTable() { core::setUiTextProvider({}); }
    RealTextTable(const RealTextTable &) = delete;
    RealTextTable &operator=(const RealTextTable &) = delete;
};

} // namespace tovix::odata::test
