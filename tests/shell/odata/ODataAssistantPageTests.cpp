// The assistant page as its users meet it with real services: blocks inserted one after
// another, loads that overlap or fail, the rows a generated read takes, and the public
// Northwind and TripPin metadata (navigation and expand, derived types, singletons, bound
// functions and actions, complex values). The real page in the real browser with its real
// host object, against the test service on 127.0.0.1, writing into a real script.
#include "ODataAssistantFixture.h"

#include "shell/documents/DocumentManager.h"
#include "shell/editor/EditorView.h"

#include <QRegularExpression>
#include <QTest>

namespace tovix::shell::test {
namespace {

// Splits on CRLF, lone CR and lone LF; CRLF comes first in the pattern so a Windows line end gives
// one break, not an extra empty line. Empty text still yields one empty string.
QStringList linesOf(const QString &text)
{
    return text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
}

// The script's lines, each without its indentation (the insertion re-indents the script).
QStringList trimmedLines(const EditorView &view)
{
    QStringList lines;
    // Blank lines stay in the list as empty strings, so lines.value(0) is still the script's first
    // line.
    for (const QString &line : linesOf(view.text()))
        lines << line.trimmed();
    return lines;
}

// Three blocks go in at the caret, one after another: two reads of Carriers and one function call.
// Each must start on a line of its own. If a block ran on from the one before, a closing quote
// would sit right before "CreateTable" or "CallVB", and the two checks at the end would catch it.
TEST_F(ODataAssistantTest, BlocksInsertedOneAfterAnotherStartOnLinesOfTheirOwn)
{
    window->documents().newDocument();
    EditorView *script = window->documents().activeView();
    ASSERT_NE(script, nullptr);
    // No Enter is typed, so the first insertion must break the line itself or "// start" would no
    // longer be a line of its own.
    QTest::keyClicks(script, "// start"); // the caret stays at the end of this line
    QWebEngineView *view = openPage();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(load(view, service("/sap/opu/odata/sap/FLIGHT_SRV")));
    // The test requires select to give a truthy value before it relies on the detail being shown.
    ASSERT_TRUE(evaluate(view, "ODataAssistant.select('Carriers')").toBool());
    ASSERT_TRUE(pageCall(view, "ODataAssistant.insertRead()"));
    ASSERT_TRUE(pageCall(view, "ODataAssistant.insertRead()"));
    // GetAvailability is the function entry in this service's list; its block is the single
    // "CallVB mirelo.odata.execute" line counted below.
    ASSERT_TRUE(evaluate(view, "ODataAssistant.select('GetAvailability')").toBool());
    ASSERT_TRUE(pageCall(view, "ODataAssistant.insertFunction()"));

    const QStringList lines = trimmedLines(*script);
    EXPECT_EQ(lines.value(0).toStdString(), "// start") << script->text().toStdString();
    // Each read writes its own CreateTable and result line, so two reads give exactly 2 of each,
    // with Currcode still among the columns.
    EXPECT_EQ(lines.count("CreateTable V[carriers] Carrid(key) Carrname Currcode"), 2)
        << script->text().toStdString();
    EXPECT_EQ(lines.count("result:=\"carriers\""), 2) << script->text().toStdString();
    EXPECT_EQ(lines.count("CallVB mirelo.odata.execute _"), 1) << script->text().toStdString();
    EXPECT_FALSE(script->text().contains("\"CreateTable")) << "blocks glued together";
    EXPECT_FALSE(script->text().contains("\"CallVB")) << "blocks glued together";
}

// The second service answers first; the first one's late answer must not replace its list,
// and a Load that fails leaves no detail whose Insert would name another service.
TEST_F(ODataAssistantTest, LateAnswersAreDroppedAndAFailedLoadClearsTheDetail)
{
    window->documents().newDocument();
    EditorView *script = window->documents().activeView();
    QWebEngineView *view = openPage();
    ASSERT_NE(view, nullptr);
    // This load is only started; its result is stored in window.first when it arrives, and the
    // wait further down polls for that.
    ASSERT_TRUE(startLoad(view, service("/late/1500/sap/opu/odata/sap/FLIGHT_SRV"), "first"));
    // load waits until the second service is listed, while the first request is still open.
    ASSERT_TRUE(load(view, service("/odata/v4/flight")));
    const QString v4 = listed(view);
    EXPECT_TRUE(v4.startsWith("Airports,")) << v4.toStdString();
    // Both conditions must hold: the first answer has been handled and the host is idle. Only then
    // does the next comparison show whether the late answer changed the list.
    ASSERT_TRUE(waitFor(view, "window.first !== undefined && !Host.busy()"))
        << "the first load's answer came";
    EXPECT_EQ(listed(view).toStdString(), v4.toStdString()) << "the late answer replaced the list";
    ASSERT_TRUE(evaluate(view, "ODataAssistant.select('Airports')").toBool());
    ASSERT_TRUE(pageCall(view, "ODataAssistant.insertRead()"));
    // The read must name the service that is listed (v4), not the one whose answer came late.
    EXPECT_TRUE(script->text().contains("service:=\"/odata/v4/flight/Airports\""))
        << script->text().toStdString();
    EXPECT_FALSE(script->text().contains("FLIGHT_SRV")) << script->text().toStdString();

    // A selection is made again so that a detail exists. The failed load below must then remove
    // it.
    ASSERT_TRUE(evaluate(view, "ODataAssistant.select('Airports')").toBool());
    // load reports failure as false. The page still shows the server's 404 in its message.
    EXPECT_FALSE(load(view, service("/odata/v4/missing")));
    EXPECT_TRUE(message(view).contains("404")) << message(view).toStdString();
    // The insertRead button is gone, no entry is selected and the list is empty, so nothing left
    // on the page can insert a block for the earlier service.
    EXPECT_TRUE(evaluate(view, "document.getElementById('insertRead') === null").toBool())
        << "the detail of the service loaded before stays";
    EXPECT_TRUE(evaluate(view, "ODataAssistant.state.selected === null").toBool());
    EXPECT_EQ(listed(view).toStdString(), "");
}

// The preview shows a few rows; a generated read takes the rows asked for in its own field,
// all when it is empty.
TEST_F(ODataAssistantTest, GeneratedReadTakesTheRowsOfItsOwnField)
{
    window->documents().newDocument();
    EditorView *script = window->documents().activeView();
    QWebEngineView *view = openPage();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(load(view, service("/sap/opu/odata/sap/FLIGHT_SRV")));
    ASSERT_TRUE(evaluate(view, "ODataAssistant.select('Carriers')").toBool());
    // The preview only fills the preview table. The first read below, with the rows field left
    // empty, must then carry no top:= argument, which means all rows.
    ASSERT_TRUE(pageCall(view, "ODataAssistant.preview()"));
    EXPECT_TRUE(evaluate(view, "document.getElementById('preview-table').textContent")
                    .toString()
                    .contains("Lufthansa"));
    ASSERT_TRUE(pageCall(view, "ODataAssistant.insertRead()"));
    EXPECT_FALSE(script->text().contains("top:=")) << script->text().toStdString();

    // The script is cleared so the next contains check sees only the second block.
    script->setText(QString());
    // The value is set without an input event, so insertRead has to read the field when it
    // inserts. The trailing true makes the assertion fail if an earlier statement throws, for
    // example when there is no readTop field.
    ASSERT_TRUE(evaluate(view, "const rows = document.getElementById('readTop');"
                               "rows.value = '25'; true")
                    .toBool())
        << "a field for the rows of the generated read";
    ASSERT_TRUE(pageCall(view, "ODataAssistant.insertRead()"));
    EXPECT_TRUE(script->text().contains("top:=\"25\"")) << script->text().toStdString();
}

// The metadata parser on the cases real services use, in the real page.
TEST_F(ODataAssistantTest, MetadataWithDerivedTypesAliasesAndNavigation)
{
    QWebEngineView *view = openPage();
    ASSERT_NE(view, nullptr);
    // The V4 cases share this head, schema and tail. Alias='Self' lets a type be named Self.X as
    // well as Com.Example.Staff.X, and the cases use both forms.
    const QString v4Head = "<edmx:Edmx Version='4.0' "
                           "xmlns:edmx='http://docs.oasis-open.org/odata/ns/edmx'>"
                           "<edmx:DataServices>";
    const QString v4Schema = "<Schema Namespace='Com.Example.Staff' Alias='Self' "
                             "xmlns='http://docs.oasis-open.org/odata/ns/edm'>";
    const QString tail = "</Schema></edmx:DataServices></edmx:Edmx>";
    // The expected text is version|keys|properties|navigations, each part joined with commas, so
    // an empty navigation list leaves a trailing "|". In the first case, Employee takes key
    // UserName and navigation Manager from abstract Person, and inherited properties come before
    // its own Cost. In the second, Flight → Transport (through the alias) → Item (through the full
    // namespace) gives key Id and properties Id,Seat,Number, root first. The V2 case reports
    // MaxDataServiceVersion 2.0, not the edmx 1.0 or DataServiceVersion 1.0.
    const struct
    {
        const char *name;
        QString xml;
        const char *set;
        const char *expected; // version | keys | properties | navigation properties
    } cases[] = {
        {"derived type through an alias",
         v4Head + v4Schema +
             "<EntityType Name='Person' Abstract='true'><Key><PropertyRef Name='UserName'/></Key>"
             "<Property Name='UserName' Type='Edm.String'/>"
             "<NavigationProperty Name='Manager' Type='Self.Person'/></EntityType>"
             "<EntityType Name='Employee' BaseType='Self.Person'>"
             "<Property Name='Cost' Type='Edm.Int64'/></EntityType>"
             "<EntityContainer Name='C'><EntitySet Name='Employees' EntityType='Self.Employee'/>"
             "</EntityContainer>" +
             tail,
         "Employees", "4.0|UserName|UserName,Cost|Manager"},
        {"two levels of base types, the key from the root",
         v4Head + v4Schema +
             "<EntityType Name='Item'><Key><PropertyRef Name='Id'/></Key>"
             "<Property Name='Id' Type='Edm.Int32'/></EntityType>"
             "<EntityType Name='Transport' BaseType='Com.Example.Staff.Item'>"
             "<Property Name='Seat' Type='Edm.String'/></EntityType>"
             "<EntityType Name='Flight' BaseType='Self.Transport'>"
             "<Property Name='Number' Type='Edm.String'/>"
             "<NavigationProperty Name='From' Type='Self.Item'/></EntityType>"
             "<EntityContainer Name='C'><EntitySet Name='Flights' EntityType='Self.Flight'/>"
             "</EntityContainer>" +
             tail,
         "Flights", "4.0|Id|Id,Seat,Number|From"},
        {"a base type that names itself ends",
         v4Head + v4Schema +
             "<EntityType Name='Loop' BaseType='Self.Loop'><Key><PropertyRef Name='A'/></Key>"
             "<Property Name='A' Type='Edm.String'/></EntityType>"
             "<EntityContainer Name='C'><EntitySet Name='Loops' EntityType='Self.Loop'/>"
             "</EntityContainer>" +
             tail,
         "Loops", "4.0|A|A|"},
        {"V2 with its data service version",
         "<edmx:Edmx Version='1.0' xmlns:edmx='http://schemas.microsoft.com/ado/2007/06/edmx' "
         "xmlns:m='http://schemas.microsoft.com/ado/2007/08/dataservices/metadata'>"
         "<edmx:DataServices m:DataServiceVersion='1.0' m:MaxDataServiceVersion='2.0'>"
         "<Schema Namespace='NW' Alias='Self' xmlns='http://schemas.microsoft.com/ado/2009/11/edm'>"
         "<EntityType Name='Order'><Key><PropertyRef Name='Id'/></Key>"
         "<Property Name='Id' Type='Edm.Int32'/>"
         "<NavigationProperty Name='Lines' Relationship='Self.OrderLines' FromRole='O' ToRole='L'/>"
         "</EntityType><EntityType Name='Line'><Key><PropertyRef Name='No'/></Key>"
         "<Property Name='No' Type='Edm.Int32'/></EntityType>"
         "<Association Name='OrderLines'><End Type='Self.Order' Role='O' Multiplicity='1'/>"
         "<End Type='NW.Line' Role='L' Multiplicity='*'/></Association>"
         "<EntityContainer Name='C'><EntitySet Name='Orders' EntityType='NW.Order'/>"
         "</EntityContainer></Schema></edmx:DataServices></edmx:Edmx>",
         "Orders", "2.0|Id|Id|Lines"},
    };
    for (const auto &c : cases) {
        evaluate(view, "window.parsed = undefined; 0");
        // The XML is pasted into a single-quoted JavaScript literal, so its single quotes are
        // escaped. The XML here has no backslashes or line breaks that would also need escaping.
        const QString xml = QString(c.xml).replace("'", "\\'");
        // Returns 'no set' instead of throwing when the set is missing, so the failure shows in
        // the comparison. A navigation may be a plain name or an object with a name, and an absent
        // list counts as empty.
        const QString got =
            evaluate(view,
                     "(function () { const m = ODataAssistant.parseMetadata('" + xml +
                         "');"
                         "const s = m.sets.find(x => x.name === '" +
                         c.set +
                         "');"
                         "if (!s) return 'no set';"
                         "return [m.version, s.keys.join(','), s.props.map(p => p.name).join(','),"
                         "(s.navs || []).map(n => typeof n === 'string' ? n : n.name).join(',')]"
                         ".join('|'); })()")
                .toString();
        // c.name says which case failed.
        EXPECT_EQ(got.toStdString(), c.expected) << c.name;
    }
}

TEST_F(ODataAssistantTest, NorthwindNavigationGoesIntoTheReadAsExpand)
{
    window->documents().newDocument();
    EditorView *script = window->documents().activeView();
    QWebEngineView *view = openPage();
    ASSERT_NE(view, nullptr);
    // The version in the message follows each load: 2.0 for FLIGHT_SRV, then the Northwind summary
    // replaces it.
    ASSERT_TRUE(load(view, service("/sap/opu/odata/sap/FLIGHT_SRV")));
    EXPECT_TRUE(message(view).contains("OData 2.0")) << message(view).toStdString();
    ASSERT_TRUE(load(view, service("/northwind")));
    EXPECT_TRUE(message(view).contains("OData 3.0, 26 / 0")) << message(view).toStdString();
    ASSERT_TRUE(evaluate(view, "ODataAssistant.select('Products')").toBool());
    // The navigation checkboxes of Products, in page order, identified by their data-name.
    EXPECT_EQ(evaluate(view, "Array.from(document.querySelectorAll('input.nav'))"
                             ".map(n => n.dataset.name).join(',')")
                  .toString()
                  .toStdString(),
              "Category,Order_Details,Supplier");
    // click() runs the page's own handler, which setting checked would not do. The statement's
    // value is nav.checked, so the assertion also proves the box ended up ticked.
    ASSERT_TRUE(evaluate(view,
                         "const nav = document.querySelector('input.nav[data-name=Category]');"
                         "nav.click(); nav.checked")
                    .toBool());
    ASSERT_TRUE(pageCall(view, "ODataAssistant.insertRead()"));
    const QStringList lines = trimmedLines(*script);
    // The expanded navigation gets its own table named after the set and the navigation,
    // products_category, with Category's columns. The result line lists both tables, the set's
    // first.
    EXPECT_TRUE(lines.contains("CreateTable V[products_category] CategoryID(key) CategoryName "
                               "Description Picture"))
        << script->text().toStdString();
    EXPECT_TRUE(lines.contains("service:=\"/northwind/Products\" _"))
        << script->text().toStdString();
    EXPECT_TRUE(lines.contains("expand:=\"Category\" _")) << script->text().toStdString();
    EXPECT_TRUE(lines.contains("result:=\"products,products_category\""))
        << script->text().toStdString();
}

TEST_F(ODataAssistantTest, TripPinSingletonsBoundOperationsAndComplexValues)
{
    window->documents().newDocument();
    EditorView *script = window->documents().activeView();
    QWebEngineView *view = openPage();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(load(view, service("/trippin")));
    EXPECT_TRUE(message(view).contains("OData 4.0")) << message(view).toStdString();
    // The order is the expected one: each entity set or singleton (People, Me) is followed by its
    // bound operations, which therefore appear twice. The unbound operations come last.
    EXPECT_EQ(listed(view).toStdString(),
              "People,GetFavoriteAirline,GetFriendsTrips,UpdateLastName,ShareTrip,Airlines,"
              "Airports,Me,GetFavoriteAirline,GetFriendsTrips,UpdateLastName,ShareTrip,"
              "GetPersonWithMostFriends,GetNearestAirport,ResetDataSource");

    // complex values in the preview, of an entity set and of the singleton
    ASSERT_TRUE(evaluate(view, "ODataAssistant.select('People')").toBool());
    // People has complex values; the preview must show their contents (a city, an e-mail) as text
    // and never "[object Object]".
    ASSERT_TRUE(pageCall(view, "ODataAssistant.preview()"));
    QString shown =
        evaluate(view, "document.getElementById('preview-table').textContent").toString();
    EXPECT_TRUE(shown.contains("Boise")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("Russell@contoso.com")) << shown.toStdString();
    EXPECT_FALSE(shown.contains("[object Object]")) << shown.toStdString();
    // Me is a singleton: it previews without a key, and its read addresses /trippin/Me directly.
    ASSERT_TRUE(evaluate(view, "ODataAssistant.select('Me')").toBool());
    ASSERT_TRUE(pageCall(view, "ODataAssistant.preview()"));
    shown = evaluate(view, "document.getElementById('preview-table').textContent").toString();
    EXPECT_TRUE(shown.contains("russellwhyte")) << shown.toStdString();
    ASSERT_TRUE(pageCall(view, "ODataAssistant.insertRead()"));
    EXPECT_TRUE(script->text().contains("service:=\"/trippin/Me\""))
        << script->text().toStdString();

    // a bound function with the key typed in, a bound action with the key from a variable
    script->setText(QString());
    // A bound operation is selected by set and name joined with "/".
    ASSERT_TRUE(evaluate(view, "ODataAssistant.select('People/GetFavoriteAirline')").toBool());
    evaluate(view, "document.querySelector('input.keyval[data-name=UserName]').value = "
                   "'russellwhyte'; 0");
    // The key typed for UserName goes into the URL as People('russellwhyte'), followed by the
    // namespace-qualified function. A function is called with GET, and its single-entity result
    // becomes a CreateStructure keyed by AirlineCode.
    ASSERT_TRUE(pageCall(view, "ODataAssistant.insertFunction()"));
    QStringList lines = trimmedLines(*script);
    EXPECT_TRUE(
        lines.contains("CreateStructure V[getfavoriteairline_result] AirlineCode(key) Name"))
        << script->text().toStdString();
    EXPECT_TRUE(
        lines.contains("service:=\"/trippin/People('russellwhyte')/Trippin.GetFavoriteAirline\" _"))
        << script->text().toStdString();
    EXPECT_TRUE(lines.contains("method:=\"GET\" _")) << script->text().toStdString();
    EXPECT_TRUE(lines.contains("result:=\"getfavoriteairline_result\""))
        << script->text().toStdString();

    script->setText(QString());
    ASSERT_TRUE(evaluate(view, "ODataAssistant.select('People/UpdateLastName')").toBool());
    // With no key typed, the URL takes the key from the script variable people_UserName. An action
    // is called with POST, and its parameters go into a structure with one field per parameter,
    // here lastName.
    ASSERT_TRUE(pageCall(view, "ODataAssistant.insertFunction()"));
    lines = trimmedLines(*script);
    EXPECT_TRUE(lines.contains("CreateStructure V[updatelastname_params] lastName"))
        << script->text().toStdString();
    EXPECT_TRUE(lines.contains(
        "service:=\"/trippin/People('&V[people_UserName]')/Trippin.UpdateLastName\" _"))
        << script->text().toStdString();
    EXPECT_TRUE(lines.contains("method:=\"POST\" _")) << script->text().toStdString();
    EXPECT_TRUE(lines.contains("parameters:=\"updatelastname_params\""))
        << script->text().toStdString();
}

} // namespace
} // namespace tovix::shell::test
