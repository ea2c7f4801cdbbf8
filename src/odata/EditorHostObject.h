// The object the assistant page calls as "editorHost": fetching (FetchEngine), the
// page's stores (AssistantStore) and the code generators, whose text goes into the open
// script through the insert function the editor hands in.
//
// The page reaches it over a web channel, so every call is asynchronous and answers with a
// value: a string method answers its text, a boolean method true or false. Where the page
// was used to a failing call (an exception), the answer is null instead: FetchStart and
// FetchStartMany when nothing could be started or the items are not a JSON array, any
// string method given a text over kMaxPageText. The page's editorhost.js turns a null into
// a rejected promise, so the page sees a failure as it always did. A boolean method never
// fails: it answers false.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

namespace tovix::odata {

class AssistantStore;
class FetchEngine;

// Texts longer than this (in UTF-16 code units) are refused.
inline constexpr qsizetype kMaxPageText = 64 * 1024 * 1024;

class EditorHostObject : public QObject
{
    Q_OBJECT
public:
    // insert puts script text into the active script (reformatted); it does nothing when
    // no script is open. Engine and store are not owned and must outlive the object.
    EditorHostObject(FetchEngine &engine, AssistantStore &store,
                     std::function<void(const QString &)> insert, QObject *parent = nullptr);

    Q_INVOKABLE bool InsertCreateStructured(const QString &structJson);
    Q_INVOKABLE bool InsertCodeSnippet(const QString &codeSnippet);
    Q_INVOKABLE QVariant FetchStart(const QString &url, const QString &options);
    Q_INVOKABLE QVariant FetchPoll(const QString &id);
    Q_INVOKABLE QString FetchPollAll();
    Q_INVOKABLE QVariant FetchStartMany(const QString &itemsJson);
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

private:
    bool insertGenerated(const std::optional<std::string> &text);

    FetchEngine &m_engine;
    AssistantStore &m_store;
    std::function<void(const QString &)> m_insert;
};

} // namespace tovix::odata
