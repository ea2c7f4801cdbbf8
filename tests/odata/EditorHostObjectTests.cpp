// The host object as the page calls it: generated text goes to the insert function, bad
// input from the page gives a clear answer (false or null) and inserts nothing.
#include "odata/AssistantStore.h"
#include "odata/EditorHostObject.h"
#include "odata/FetchEngine.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tovix::odata;

TEST(EditorHostObject, InsertsGeneratedTextAndRefusesHostileInput)
{
    QTemporaryDir dir;
    AssistantStore store({dir.path() + "/l", dir.path() + "/r"}, ScrambleKeyFromText({}),
                         std::make_shared<SecretSealer>(SecretSealer::RandomKey()));
    FetchEngine engine({}, {});
    QStringList inserted;
    EditorHostObject host(engine, store, [&](const QString &text) { inserted << text; });

    EXPECT_TRUE(host.InsertCreateStructured(R"({"type":"table","name":"t","columns":["A"]})"));
    EXPECT_TRUE(host.InsertCodeSnippet("Set V[x] \"1\""));
    EXPECT_EQ(inserted, QStringList({"CreateTable V[t] A", "Set V[x] \"1\""}));

    const QString huge(kMaxPageText + 1, QLatin1Char('a'));
    const QString deep = QString(5000, QLatin1Char('[')) + QString(5000, QLatin1Char(']'));
    for (const QString &bad : {huge, deep, QStringLiteral("{\"service\":5}"), QString()}) {
        EXPECT_FALSE(host.GenerateTable(bad));
        EXPECT_FALSE(host.GenerateFunction(bad));
        EXPECT_FALSE(host.GenerateEntityOp(bad));
        EXPECT_FALSE(host.InsertCreateStructured(bad));
        EXPECT_TRUE(host.FetchStartMany(bad).isNull());
    }
    for (const QString &bad : {huge, deep, QString()})
        EXPECT_FALSE(host.UpdateCache("k", bad));
    EXPECT_FALSE(host.SetSettings(huge));
    EXPECT_FALSE(host.SetCredentials(huge));
    EXPECT_TRUE(host.FetchStart(huge, {}).isNull());
    EXPECT_EQ(inserted.size(), 2) << "nothing more was inserted";
    EXPECT_EQ(host.GetCredentials(), "{}");
}
