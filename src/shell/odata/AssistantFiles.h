// The assistant page's three files (index.html, editorhost.js, nodata.js) and the check that
// they are the ones shipped with this editor: each file's SHA-256 digest, as 64 upper-case
// hexadecimal digits, must equal the digest fixed into the program when it was built. A
// page that fails the check never gets the editor's host object.
#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace tovix::shell {

// The folder holding the page: the environment's TOVIX_ASSISTANT_DIR when set, else by the
// resources rule (beside the program, the installed data folder); empty when none is found.
QString AssistantFolder();
// file:// address of the page's index.html in that folder.
QUrl AssistantStartPage();

// The path (forward slashes) of the first file, in the order index.html, editorhost.js,
// nodata.js, whose digest differs from the shipped one (a file that cannot be read has the
// empty digest); nullopt when all three match.
std::optional<QString> FirstChangedAssistantFile(const QString &folder);

// The "odata_hash_fail" text for that file, with "{path}" and "{version}" filled in.
QString AssistantFileChangedMessage(const QString &path);

// The editor's version as the build gave it.
QString EditorVersion();

} // namespace tovix::shell
