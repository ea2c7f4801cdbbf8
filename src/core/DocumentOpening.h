// The rules every way of opening a script goes through (command line, a second start,
// dropped files, recent files, the runtime), kept apart from the windows.
//
// resolveOpenDocumentFile checks the requested text, finds a document that already shows
// the file, and creates a missing file (with the UTF-8 signature) and its missing folder
// after asking. It answers what the application is to do: refuse, activate an open
// document, or open a file from disk. Messages and the question go through
// DocumentOpeningUi, which the GUI answers with message boxes.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tovix::core {

class DocumentOpeningUi
{
public:
    enum class Icon { None, Error, Information };
    virtual ~DocumentOpeningUi() = default;
    virtual void showMessage(const QString &text, Icon icon) = 0;
    // A question with Yes and No; true for Yes.
    virtual bool askYesNo(const QString &text) = 0;
};

struct OpenDecision
{
    enum class Action {
        Refused,  // a message has been shown (or the user declined); nothing to open
        Activate, // openIndex names the document that already shows the file
        Open,     // open path from disk
    };
    Action action = Action::Refused;
    QString path;         // Open: the file, quotes removed
    int openIndex = -1;   // Activate: index into the open documents' paths
    bool created = false; // Open: the file has just been created (empty, UTF-8 signature)
};

// requested is nullopt when the caller got no readable text at all. openPaths are the file
// paths of the open documents, in order. A relative path is taken in workingFolder (a second
// start's folder); empty means this process's working folder. Open answers an absolute path.
OpenDecision resolveOpenDocumentFile(const std::optional<QString> &requested,
                                     const QStringList &openPaths, DocumentOpeningUi &ui,
                                     const QString &workingFolder = QString());

// A localized text used as a format: its first "%s" becomes argument.
QString formatWithString(const QString &format, const QString &argument);

} // namespace tovix::core
