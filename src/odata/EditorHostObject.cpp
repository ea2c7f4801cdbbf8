#include "odata/EditorHostObject.h"

#include "odata/AssistantStore.h"
#include "odata/FetchEngine.h"
#include "odata/ScriptGenerators.h"

namespace tovix::odata {
namespace {

bool tooLong(const QString &text)
{
    return text.size() > kMaxPageText;
}

} // namespace

EditorHostObject::EditorHostObject(FetchEngine &engine, AssistantStore &store,
                                   std::function<void(const QString &)> insert, QObject *parent)
    : QObject(parent), m_engine(engine), m_store(store), m_insert(std::move(insert))
{}

bool EditorHostObject::insertGenerated(const std::optional<std::string> &text)
{
    if (!text)
        return false;
    if (m_insert)
        m_insert(QString::fromStdString(*text));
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
        m_insert(codeSnippet);
    return true;
}

QVariant EditorHostObject::FetchStart(const QString &url, const QString &options)
{
    if (tooLong(url) || tooLong(options))
        return {};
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

QVariant EditorHostObject::FetchStartMany(const QString &itemsJson)
{
    if (tooLong(itemsJson))
        return {};
    const auto ids = m_engine.FetchStartMany(itemsJson);
    return ids ? QVariant(*ids) : QVariant();
}

bool EditorHostObject::UpdateCache(const QString &key, const QString &entryJson)
{
    return !tooLong(entryJson) && m_store.UpdateCache(key, entryJson);
}

QString EditorHostObject::LoadCache()
{
    return m_store.LoadCache();
}
bool EditorHostObject::ClearCache()
{
    return m_store.ClearCache();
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
    return !tooLong(json) && m_store.SetCredentials(json);
}

bool EditorHostObject::ClearCredentials()
{
    return m_store.ClearCredentials();
}
QString EditorHostObject::GetSettings()
{
    return m_store.GetSettings();
}

bool EditorHostObject::SetSettings(const QString &json)
{
    return !tooLong(json) && m_store.SetSettings(json);
}

} // namespace tovix::odata
