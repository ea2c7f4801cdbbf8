/*
 * Looks up an English text by key in a fixed table with a linear scan, and returns the key itself
 * when it is not listed.
 */
#include "language/CheckerTexts.h"

namespace tovix::language {

QString CheckerEnglishText(QStringView key)
{
    struct Text
    {
        QStringView key;
        QStringView english;
    };
    static constexpr Text kTexts[] = {
        {u"keywordnotfound", u"Keyword not found"},
        {u"optionnotfound", u"Option not found"},
        {u"optionisempty", u"No value was specified for the option"},
        {u"ismissing", u"is missing"},
        {u"wrongquotationchar", u"Please use straight double quotation marks \""},
        {u"elsewithoutif", u"ELSE without IF"},
        {u"ifwithoutendif", u"IF without ENDIF"},
        {u"endifwithoutif", u"ENDIF without IF"},
        {u"supposition", u"(Hint: Line number is only a supposition)"},
        {u"syntaxerror_dialog_title", u"Syntax errors"},
    };
    for (const Text &text : kTexts) {
        // Keys match exactly and case counts, so "Supposition" falls through to the key itself.
        if (text.key == key)
            return text.english.toString();
    }
    return key.toString();
}

} // namespace tovix::language
