// The text table (ui.csv): loaded from a file as at start-up, then every language looked up.
#include "FuzzSupport.h"

#include "core/LocalizationManager.h"

using namespace tovix;

namespace {

struct QuietSink : core::LocalizationMessageSink
{
    void showMessage(const QString &, Icon) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static QuietSink sink;
    const std::string path = fuzz::writeScratchFile("ui.csv", fuzz::bytesOf(data, size));
    core::LocalizationManager texts;
    texts.setMessageSink(&sink);
    if (!texts.LoadTableFromPath(QString::fromStdString(path)))
        return 0;
    for (int language = 1; language <= core::kLanguageCount; ++language) {
        texts.SetLanguage(language);
        for (QStringView key : {u"key", u"a", u"b", u"keywordnotfound", u"x\\n", u""})
            texts.GetText(key);
    }
    return 0;
}
