// The activation stamp of a script's title: "  (last activation <date and time>)", with the
// date format chosen by the interface language.
//
// Formats are those of the C library's time formatting, applied to local time; each
// language id of the text table has its own (ids 1 to 10, anything else a fallback).
#pragma once

#include <ctime>
#include <string>

namespace tovix::hostlink {

// The time format of the stamp for an interface language id.
const char *ActivationStampFormat(int languageId);
// The local time formatted for the language (UTF-8).
std::string FormatActivationTime(int languageId, const std::tm &localTime);

} // namespace tovix::hostlink
