// The one way code asks for a user-visible text by key.
//
// Fixed keys are written as literals at the call site, UiText(u"keywordnotfound"), so a
// test can collect them from the sources and check that the text table has every one.
// The localization manager installs itself as the provider when it has loaded the table;
// without a provider, and for a key the table lacks, the key itself is shown.
#pragma once

#include <QString>
#include <QStringView>

#include <functional>

namespace tovix::core {

QString UiText(QStringView key);

using UiTextProvider = std::function<QString(QStringView key)>;

// Installs the provider (an empty function removes it). Called once at start-up, before
// other threads read texts.
void setUiTextProvider(UiTextProvider provider);

} // namespace tovix::core
