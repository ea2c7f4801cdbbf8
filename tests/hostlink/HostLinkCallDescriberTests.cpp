// The language services' call descriptions answered by the simulator through the link.
#include "LinkFixture.h"

#include "hostlink/HostLinkCallDescriber.h"

using namespace tovix::hostlink;
using tovix::language::CallResult;
using tovix::testing::LinkTest;

// The describer holds the fixture's link and asks it for each description, so the simulator must
// be started before the describer is used.
TEST_F(LinkTest, CallDescriberAsksTheRuntime)
{
    // The description's first line gives the answer form; every later line's second tab-separated
    // column becomes a parameter name, giving a and b.
    StartSim({{"callDescriptions", {{"Tovix.Demo.Add", "S\n0\ta\tInt32\n1\tb\tInt32\n"}}}});
    HostLinkCallDescriber describer(m_link);
    const auto d = describer.DescribeCall(QStringLiteral("Tovix.Demo.Add"));
    EXPECT_EQ(d.result, CallResult::Known);
    EXPECT_EQ(d.parameters, (QStringList{"a", "b"}));
    // The simulator's record shows the answer came from a query over the link.
    EXPECT_NE(m_sim.Record().find("query Tovix.Demo.Add"), std::string::npos);
}
