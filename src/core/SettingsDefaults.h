// Defaults of settings that code outside the settings table also needs (a model used before
// the settings are read, a stored 0 taken as "the default"). The table (Settings.cpp) and
// that code both use these, so each is written once. Plain C++: the runtime link and the
// fetch engine include it without Qt.
#pragma once

#include <string_view>

namespace tovix::core::setting_default {

// Milliseconds the GUI waits for the runtime to answer one sent message.
inline constexpr int kLinkSendTimeoutMs = 10000;
// The OData assistant's fetches, in milliseconds.
inline constexpr int kODataResolveTimeoutMs = 15000;
inline constexpr int kODataConnectTimeoutMs = 15000;
inline constexpr int kODataSendTimeoutMs = 30000;    // until the response head starts
inline constexpr int kODataReceiveTimeoutMs = 60000; // longest silence in a response
// The file types the search knows (extensions without the dot), and the one it takes
// unless told otherwise.
inline constexpr std::u16string_view kSearchFileTypes[] = {u"txt", u"vbs", u"bak", u"js", u"vb"};
inline constexpr std::u16string_view kSearchFileType = u"txt";

} // namespace tovix::core::setting_default
