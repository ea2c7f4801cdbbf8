/*
 * Serves the page's calls by passing them to the fetch engine, the store or a script generator,
 * after refusing any text over kMaxPageText. Store writes go through stored(), which turns a
 * failed write into the storeFailed signal. Generator output goes through insertGenerated(), which
 * hands the text to the editor's inserter. Before a fetch starts, settleCredentials() may ask the
 * user about sending saved Basic credentials, and m_asking keeps those questions from nesting.
 */
#include "odata/EditorHostObject.h"

#include "odata/AssistantStore.h"
#include "odata/FetchEngine.h"
#include "odata/ScriptGenerators.h"

#include <nlohmann/json.hpp>

namespace tovix::odata {
namespace {

bool tooLong(const QString &text)
{
    return text.size() > kMaxPageText;
}

} // namespace

EditorHostObject::EditorHostObject(FetchEngine &engine, AssistantStore &store,
                                   ScriptInserter insert, QObject *parent, HostQuestions *questions)
    : QObject(parent), m_engine(engine), m_store(store), m_insert(std::move(insert)),
      m_questions(questions)
{}

// Reads the store's last error after each store call. storeFailed is emitted only for a failed
// call that left a non-empty message, and ok is passed back unchanged.
bool EditorHostObject::stored(bool ok)
{
    const QString error = m_store.takeLastError();
    if (!ok && !error.isEmpty())
        emit storeFailed(error);
    return ok;
}

void EditorHostObject::settleCredentials(const QString &url, const QString &options)
{
    // There is nothing to ask without a questions object, while another question is open, or for a
    // request whose options do not scan as Basic.
    if (!m_questions || m_asking || ScanAuthMode(options.toStdString()) != AuthMode::Basic)
        return;
    // An empty origin means the URL is not http or https, or could not be split.
    const std::string target = OriginOf(url.toStdString());
    if (target.empty())
        return;
    const AssistantStore::CredentialsInfo info = m_store.credentialsInfo();
    if (!info.basicWithPassword)
        return;
    m_asking = true; // a question runs a nested event loop: no second one meanwhile
    // Credentials saved for another origin are bound to this one only after a yes. A no or a
    // failed bind ends here, so the plain-http question is not asked for that request.
    if (info.origin != target) {
        if (!m_questions->sendCredentialsTo(QString::fromStdString(info.username),
                                            QString::fromStdString(info.origin),
                                            QString::fromStdString(target)) ||
            !stored(m_store.BindCredentials(target))) {
            m_asking = false;
            return;
        }
    }
    // OriginOf lowers the scheme, so this prefix test tells http from https. The question is asked
    // once per origin, since a yes stores plainBasic in that origin's rule.
    if (target.rfind("http://", 0) == 0 && !m_store.originRule(target).plainBasic &&
        m_questions->allowPlainHttp(QString::fromStdString(target))) {
        OriginRule rule = m_store.originRule(target);
        rule.plainBasic = true;
        stored(m_store.SetOriginRule(target, rule));
    }
    m_asking = false;
}

bool EditorHostObject::insertGenerated(const std::optional<std::string> &text)
{
    // A generator that produced nothing answers false. Produced text answers true even when no
    // inserter was handed in.
    if (!text)
        return false;
    if (m_insert)
        m_insert(QString::fromStdString(*text), InsertAs::Block);
    return true;
}

bool EditorHostObject::InsertCreateStructured(const QString &structJson)
{
    return !tooLong(structJson) &&
           insertGenerated(odata::InsertCreateStructured(structJson.toStdString()));
}

bool EditorHostObject::InsertCodeSnippet(const QString &codeSnippet)
{
    if (m_insert && !tooLong(codeSnippet))
        m_insert(codeSnippet, InsertAs::Snippet);
    return true;
}

QVariant EditorHostObject::FetchStart(const QString &url, const QString &options)
{
    if (tooLong(url) || tooLong(options))
        return {};
    settleCredentials(url, options);
    const auto id = m_engine.FetchStart(url, options);
    return id ? QVariant(*id) : QVariant();
}

QVariant EditorHostObject::FetchPoll(const QString &id)
{
    return m_engine.FetchPoll(id);
}

QString EditorHostObject::FetchPollAll()
{
    return m_engine.FetchPollAll();
}

bool EditorHostObject::FetchCancel(const QString &id)
{
    return m_engine.FetchCancel(id);
}

QVariant EditorHostObject::FetchStartMany(const QString &itemsJson)
{
    if (tooLong(itemsJson))
        return {};
    // Parsed without exceptions: bad JSON yields a discarded value, which is not an array, so no
    // question is asked and the engine's own parse decides the answer.
    const nlohmann::json items = nlohmann::json::parse(itemsJson.toStdString(), nullptr, false);
    if (items.is_array()) {
        for (const nlohmann::json &item : items) {
            if (!item.is_object())
                continue;
            const auto url = item.find("url");
            const auto options = item.find("options");
            // Only items with string url and options can scan as Basic; the others need no
            // question.
            if (url != item.end() && url->is_string() && options != item.end() &&
                options->is_string())
                settleCredentials(QString::fromStdString(url->get<std::string>()),
                                  QString::fromStdString(options->get<std::string>()));
        }
    }
    const auto ids = m_engine.FetchStartMany(itemsJson);
    return ids ? QVariant(*ids) : QVariant();
}

bool EditorHostObject::UpdateCache(const QString &key, const QString &entryJson)
{
    return !tooLong(entryJson) && stored(m_store.UpdateCache(key, entryJson));
}

QString EditorHostObject::LoadCache()
{
    return m_store.LoadCache();
}
bool EditorHostObject::ClearCache()
{
    return stored(m_store.ClearCache());
}

bool EditorHostObject::GenerateTable(const QString &payloadJson)
{
    return !tooLong(payloadJson) &&
           insertGenerated(odata::GenerateTable(payloadJson.toStdString()));
}

bool EditorHostObject::GenerateFunction(const QString &payloadJson)
{
    return !tooLong(payloadJson) &&
           insertGenerated(odata::GenerateFunction(payloadJson.toStdString()));
}

bool EditorHostObject::GenerateEntityOp(const QString &payloadJson)
{
    return !tooLong(payloadJson) &&
           insertGenerated(odata::GenerateEntityOp(payloadJson.toStdString()));
}

QString EditorHostObject::GetCredentials()
{
    return m_store.GetCredentials();
}

bool EditorHostObject::SetCredentials(const QString &json)
{
    return !tooLong(json) && stored(m_store.SetCredentials(json));
}

bool EditorHostObject::ClearCredentials()
{
    return stored(m_store.ClearCredentials());
}
QString EditorHostObject::GetSettings()
{
    return m_store.GetSettings();
}

bool EditorHostObject::SetSettings(const QString &json)
{
    return !tooLong(json) && stored(m_store.SetSettings(json));
}

} // namespace tovix::odata
