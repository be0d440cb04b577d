/*
 * Schedules calls by operation name on two probes and reads from the shared journal when they ran.
 * Setup runs one frame and empties the journal, so the tests start at frame 1 without entries from
 * creation. One Step is 1/60 s, which makes 0.25 s fifteen steps.
 */
#include "probe.h"

using namespace Engine;
using namespace Engine::Testing;

namespace {

class InvokeTest : public RuntimeTest {
protected:
    Probe* a = nullptr;
    Probe* b = nullptr;
    void SetUp() override {
        a = AddProbe(SceneObject::Create("a"), "a");
        b = AddProbe(SceneObject::Create("b"), "b");
        Step();
        Journal().clear();
    }
    std::vector<std::string> Pings() {
        std::vector<std::string> out;
        for (auto& e : Journal())
            if (e.find("Ping") != std::string::npos)
                out.push_back(e + "@" + std::to_string(runtime->frameCount()));
        return out;
    }
};

TEST_F(InvokeTest, DueCallsRunInDueOrderTiesInSchedulingOrder) {
    std::vector<std::string> seen;
    a->Invoke("Ping", 0.5f);
    b->Invoke("Ping", 0.25f);
    // a was created before b, so b running first shows that ties follow the order of scheduling,
    // not of the scene.
    a->Invoke("Ping", 0.25f);
    Step(14);
    EXPECT_TRUE(Journal().empty() || TakeSteps().empty());
    Journal().clear();
    Step(1); // 0.25 s
    std::vector<std::string> pings;
    for (auto& e : Journal())
        if (e.find("Ping") != std::string::npos)
            pings.push_back(e);
    EXPECT_EQ(pings, (std::vector<std::string>{"b.Ping", "a.Ping"}));
}

TEST_F(InvokeTest, RepeatsWithItsPeriodUntilCancelled) {
    std::vector<uint64_t> frames;
    a->InvokeRepeating("Ping", 0.5f, 1.0f);
    for (int i = 0; i < 200; ++i) {
        Journal().clear();
        Step();
        for (auto& e : Journal())
            if (e == "a.Ping")
                frames.push_back(runtime->frameCount());
    }
    // Scheduled at frame 1, the call is due 30 frames later at 31, then after 60 more at 91 and
    // 151; the next, 211, lies past the 200 steps.
    EXPECT_EQ(frames, (std::vector<uint64_t>{31, 91, 151}));
    a->CancelInvoke("Ping");
    EXPECT_FALSE(a->IsInvoking("Ping"));
    Journal().clear();
    Step(120);
    EXPECT_TRUE(Pings().empty());
}

TEST_F(InvokeTest, KeepsRunningWhileDisabledAndEndsWithTheComponent) {
    a->Invoke("Ping", 0.1f);
    a->SetEnabled(false);
    Step(10);
    EXPECT_EQ(Pings().size(), 1u);

    b->InvokeRepeating("Ping", 0.1f, 0.1f);
    Destroy(b);
    // The journal still holds a's ping from the first half, which Pings would count.
    Journal().clear();
    Step(20);
    EXPECT_TRUE(Pings().empty());
}

TEST_F(InvokeTest, UnknownOperationIsLoggedAndSkipped) {
    a->Invoke("NoSuchThing", 0);
    Step();
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "NoSuchThing"), 1);
}

} // namespace
