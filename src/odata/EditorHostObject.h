// The object the assistant page calls as "editorHost": fetching (FetchEngine), the
// page's stores (AssistantStore) and the code generators, whose text goes into the open
// script through the insert function the editor hands in: a generated block to be put on a
// line of its own, a snippet of the page as it stands at the caret.
//
// The page reaches it over a web channel, so every call is asynchronous and answers with a
// value: a string method answers its text, a boolean method true or false. Where the page
// was used to a failing call (an exception), the answer is null instead: FetchStart and
// FetchStartMany when nothing could be started or the items are not a JSON array, any
// string method given a text over kMaxPageText. The page's editorhost.js turns a null into
// a rejected promise, so the page sees a failure as it always did. A boolean method never
// fails: it answers false.
//
// Stored credentials go only where the editor allows. Before a Basic request starts, the
// object compares the request's origin with the one the credentials were saved for: for
// another origin the user is asked first (HostQuestions::sendCredentialsTo; yes moves them
// there, no sends the request without them); for plain http the user is warned and asked
// whether that origin may have them so (kept for the origin; no fails the request). While
// one question is open no other is asked: those requests go as if the answer were no.
//
// Every failure to store reaches the page: the signal storeFailed carries the message
// (what could not be stored, where and why), besides the method's false.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

namespace tovix::odata {

class AssistantStore;
class FetchEngine;

// The questions the editor asks the user for the host object (native message boxes).
class HostQuestions
{
public:
    virtual ~HostQuestions() = default;
    // Send the credentials of user, saved for savedOrigin (may be empty), to origin?
    virtual bool sendCredentialsTo(const QString &user, const QString &savedOrigin,
                                   const QString &origin) = 0;
    // Send a password to origin over plain http, now and from now on?
    virtual bool allowPlainHttp(const QString &origin) = 0;
};

// How a text goes into the script: a generated block starts on a line of its own (it ends
// with a line end itself); a snippet goes in at the caret as it stands.
enum class InsertAs {
    Block,
    Snippet,
};
using ScriptInserter = std::function<void(const QString &text, InsertAs as)>;

// Texts longer than this (in UTF-16 code units) are refused.
inline constexpr qsizetype kMaxPageText = 64 * 1024 * 1024;

class EditorHostObject : public QObject
{
    Q_OBJECT
public:
    // insert puts script text into the active script (reformatted); it does nothing when
    // no script is open. Engine and store are not owned and must outlive the object.
    // questions may be null: every question is then answered no.
    EditorHostObject(FetchEngine &engine, AssistantStore &store, ScriptInserter insert,
                     QObject *parent = nullptr, HostQuestions *questions = nullptr);

    Q_INVOKABLE bool InsertCreateStructured(const QString &structJson);
    Q_INVOKABLE bool InsertCodeSnippet(const QString &codeSnippet);
    Q_INVOKABLE QVariant FetchStart(const QString &url, const QString &options);
    Q_INVOKABLE QVariant FetchPoll(const QString &id);
    Q_INVOKABLE QString FetchPollAll();
    Q_INVOKABLE QVariant FetchStartMany(const QString &itemsJson);
    Q_INVOKABLE bool FetchCancel(const QString &id);
    Q_INVOKABLE bool UpdateCache(const QString &key, const QString &entryJson);
    Q_INVOKABLE QString LoadCache();
    Q_INVOKABLE bool ClearCache();
    Q_INVOKABLE bool GenerateTable(const QString &payloadJson);
    Q_INVOKABLE bool GenerateFunction(const QString &payloadJson);
    Q_INVOKABLE bool GenerateEntityOp(const QString &payloadJson);
    Q_INVOKABLE QString GetCredentials();
    Q_INVOKABLE bool SetCredentials(const QString &json);
    Q_INVOKABLE bool ClearCredentials();
    Q_INVOKABLE QString GetSettings();
    Q_INVOKABLE bool SetSettings(const QString &json);

signals:
    void storeFailed(const QString &message);

private:
    bool insertGenerated(const std::optional<std::string> &text);
    // Asks what the user must decide before a request to url with these options starts.
    void settleCredentials(const QString &url, const QString &options);
    bool stored(bool ok);

    FetchEngine &m_engine;
    AssistantStore &m_store;
    ScriptInserter m_insert;
    HostQuestions *m_questions = nullptr;
    bool m_asking = false;
};

} // namespace tovix::odata
