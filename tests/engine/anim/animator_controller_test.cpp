/*
 * Checks the path from JSON text to a usable animator controller: parsing, the defaults filled in
 * for what the text leaves out, and the faults reported for bad input. Names in the text become
 * indices into the controller's lists, with -1 for "none", and the tests compare those indices.
 * Bad text must give no controller and an error naming the file and the place inside it.
 * Controllers put together in code skip the parser, so Validate is tested on them separately with
 * the same kinds of fault.
 */
#include "engine/anim/animator_controller.h"

#include <gtest/gtest.h>

#include <string>

using namespace Engine;

namespace {

// The second argument becomes the controller's name and the prefix of its error messages, which is
// why the tests below look for "Test.json".
AnimatorControllerResult Parse(const std::string& json) {
    return AnimatorController::TryParse(json, "Test.json");
}

TEST(AnimatorControllerTest, ReadsStatesClipsTriggersAndTransitions) {
    // The default is the second state and the triggers are used in order, so an index left at 0 by
    // mistake would show in the checks below.
    AnimatorControllerResult r = Parse(R"({
      "triggers": ["Go", "Stop"],
      "clips": { "Walk": { "loop": true, "length": 2, "localPosition": { "x": [[0, 0], [2, 4]] } } },
      "states": [ { "name": "Rest" }, { "name": "Walking", "clip": "Walk", "speed": 1.5 } ],
      "defaultState": "Walking",
      "transitions": [
        { "from": "Rest", "to": "Walking", "trigger": "Go" },
        { "from": "*", "to": "Rest", "trigger": "Stop", "exitTime": 0.5 }
      ]
    })");
    ASSERT_TRUE(r) << r.error;
    const AnimatorController& c = *r.controller;
    EXPECT_EQ(c.name, "Test.json");
    ASSERT_EQ(c.states.size(), 2u);
    EXPECT_EQ(c.defaultState, 1);
    // "Rest" names no clip, which is stored as -1; "Walking" refers to the first clip, index 0.
    EXPECT_EQ(c.states[0].clip, -1);
    EXPECT_EQ(c.states[1].clip, 0);
    EXPECT_FLOAT_EQ(c.states[1].speed, 1.5f);
    EXPECT_EQ(c.triggers, (std::vector<std::string>{"Go", "Stop"}));
    ASSERT_EQ(c.transitions.size(), 2u);
    EXPECT_EQ(c.transitions[0].from, 0);
    EXPECT_EQ(c.transitions[0].to, 1);
    EXPECT_EQ(c.transitions[0].trigger, 0);
    // A missing exit time is kept apart from an exit time of 0, so the field is an optional and
    // not a plain number.
    EXPECT_FALSE(c.transitions[0].exitTime.has_value());
    // The "*" of the text turns into a marker value here and not into the index of a state.
    EXPECT_EQ(c.transitions[1].from, AnimatorTransition::AnyState);
    EXPECT_EQ(c.transitions[1].trigger, 1);
    // The fallback of -1 cannot be mistaken for a parsed value, since a negative exit time is
    // refused.
    EXPECT_FLOAT_EQ(c.transitions[1].exitTime.value_or(-1), 0.5f);
    EXPECT_FLOAT_EQ(c.CycleLength(0), 1.0f) << "a state without a clip lasts a second";
    // The set length of 2 is returned as it is: the state's speed of 1.5 does not shorten the
    // cycle.
    EXPECT_FLOAT_EQ(c.CycleLength(1), 2.0f);
    EXPECT_EQ(c.FindState("Walking"), 1);
    // Lookups are case sensitive, and a name that is not found gives -1 instead of an error.
    EXPECT_EQ(c.FindState("walking"), -1);
    EXPECT_EQ(c.FindTrigger("Stop"), 1);
    EXPECT_EQ(c.FindTrigger("Jump"), -1);
    EXPECT_FALSE(c.Validate().has_value());
}

TEST(AnimatorControllerTest, TheFirstStateIsTheDefaultWhenNoneIsNamed) {
    AnimatorControllerResult r = Parse(R"({"states": [{"name": "A"}, {"name": "B"}]})");
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(r.controller->defaultState, 0);
}

TEST(AnimatorControllerTest, KeysWithoutTangentsJoinByStraightLines) {
    // Three key forms are read here: [time, value], [time, value, in tangent, out tangent], and a
    // record that may give just one of the two tangents.
    AnimatorControllerResult r = Parse(R"({
      "clips": { "C": {
        "localPosition": { "y": [[0, 0], [1, 10], [3, 0]] },
        "localScale": { "x": [ {"time": 0, "value": 1, "outTangent": 0}, {"time": 1, "value": 2, "inTangent": 0} ] },
        "localEulerAngles": { "z": [[0, 0, 5, 5], [1, 90, 7, 7]] }
      } },
      "states": [{ "name": "S", "clip": "C" }]
    })");
    ASSERT_TRUE(r) << r.error;
    const AnimationClip& clip = r.controller->clips[0];
    // On the y curve the line climbs 10 per second up to t = 1 and then falls from 10 to 0 over
    // two seconds, 5 per second: 5 is left at t = 2 and 2.5 at t = 2.5.
    const struct {
        const KeyframeCurve* curve;
        float t, value;
    } samples[] = {
        {&clip.localPosition.y, 0.5f, 5},
        {&clip.localPosition.y, 2.0f, 5},
        {&clip.localPosition.y, 2.5f, 2.5f},
        {&clip.localScale.x, 0.5f, 1.5f}, // flat ends: the S curve's middle is still halfway
    };
    for (const auto& s : samples)
        EXPECT_NEAR(s.curve->Evaluate(s.t), s.value, 1e-5) << "t = " << s.t;
    const auto& keys = clip.localPosition.y.keys;
    ASSERT_EQ(keys.size(), 3u);
    // The middle key has a different slope on each side: (10 - 0) / 1 coming in and (0 - 10) / 2
    // going out.
    EXPECT_FLOAT_EQ(keys[1].inTangent, 10);
    EXPECT_FLOAT_EQ(keys[1].outTangent, -5);
    // The first key has no segment before it, so its in tangent takes the slope of the segment
    // after it, (2 - 1) / 1.
    EXPECT_FLOAT_EQ(clip.localScale.x.keys[0].inTangent, 1) << "the side left out is a straight line";
    EXPECT_FLOAT_EQ(clip.localScale.x.keys[0].outTangent, 0);
    EXPECT_FLOAT_EQ(clip.localEulerAngles.z.keys[1].inTangent, 7) << "tangents given are kept";
    EXPECT_TRUE(clip.localScale.y.keys.empty());
    // The y curve's last key at 3 decides this; the other curves end at 1.
    EXPECT_FLOAT_EQ(clip.Duration(), 3.0f);
}

TEST(AnimatorControllerTest, SpriteKeysInBothForms) {
    AnimatorControllerResult r = Parse(R"({
      "clips": { "C": { "sprites": [[0, "Sprites/A"], {"time": 0.5, "sprite": "Sprites/B"}] } },
      "states": [{ "name": "S", "clip": "C" }]
    })");
    ASSERT_TRUE(r) << r.error;
    const AnimationClip& clip = r.controller->clips[0];
    ASSERT_EQ(clip.sprites.size(), 2u);
    EXPECT_EQ(clip.sprites[1].sprite, "Sprites/B");
    // Sprite keys alone give a clip its duration, here the time of the second key.
    EXPECT_FLOAT_EQ(clip.Duration(), 0.5f);
}

TEST(AnimatorControllerTest, BadControllersAreRefusedNamingThePlaceOfTheFault) {
    // Two valid states that rows with a fault elsewhere build on, so that the fault under test is
    // the one reported.
    const std::string states = R"("states": [{"name": "A"}, {"name": "B"}])";
    // The expected text is a fragment. Most rows start it with the path of the faulty element,
    // such as transitions[0].to, with list positions counted from 0.
    const struct {
        const char* behaviour;
        std::string json;
        const char* error;
    } rows[] = {
        {"text that is not JSON", "{\"states\": [", "Test.json: line "},
        {"a top level that is not a record", "[]", "(top): expected a record"},
        {"no states", "{}", "needs \"states\""},
        {"an empty state list", R"({"states": []})", "states: needs at least one state"},
        {"an unknown key at the top", "{" + states + R"(, "stats": 1})", "stats: unknown key"},
        {"a state without a name", R"({"states": [{"clip": "X"}]})", "states[0]: needs \"name\""},
        {"a state named by a number", R"({"states": [{"name": 3}]})", "states[0].name: expected a string"},
        {"a state named like any state", R"({"states": [{"name": "*"}]})",
         "states[0].name: \"*\" stands for any state"},
        {"a state declared twice", R"({"states": [{"name": "A"}, {"name": "A"}]})",
         "states[1].name: state \"A\" is declared twice"},
        {"a state's unknown clip", R"({"states": [{"name": "A", "clip": "Nope"}]})",
         "states[0].clip: no clip named \"Nope\""},
        {"an unknown key in a state", R"({"states": [{"name": "A", "loop": true}]})",
         "states[0].loop: unknown key"},
        {"an unknown default state", "{" + states + R"(, "defaultState": "C"})",
         "defaultState: no state named \"C\""},
        {"a trigger declared twice", "{" + states + R"(, "triggers": ["T", "T"]})",
         "triggers[1]: trigger \"T\" is declared twice"},
        {"an undeclared trigger",
         "{" + states + R"(, "transitions": [{"from": "A", "to": "B", "trigger": "T"}]})",
         "transitions[0].trigger: trigger \"T\" is not declared"},
        {"a transition to an unknown state",
         "{" + states + R"(, "triggers": ["T"], "transitions": [{"from": "A", "to": "C", "trigger": "T"}]})",
         "transitions[0].to: no state named \"C\""},
        {"a transition from an unknown state",
         "{" + states + R"(, "triggers": ["T"], "transitions": [{"from": "Z", "to": "A", "trigger": "T"}]})",
         "transitions[0].from: no state named \"Z\""},
        {"a transition without trigger or exit time",
         "{" + states + R"(, "transitions": [{"from": "A", "to": "B"}]})",
         "transitions[0]: a transition needs a trigger or an exit time"},
        {"a transition from any state without a trigger",
         "{" + states + R"(, "transitions": [{"from": "*", "to": "B", "exitTime": 1}]})",
         "transitions[0]: a transition from any state needs a trigger"},
        {"a negative exit time",
         "{" + states + R"(, "transitions": [{"from": "A", "to": "B", "exitTime": -1}]})",
         "transitions[0].exitTime: an exit time cannot be negative"},
        {"an unknown key in a transition",
         "{" + states + R"(, "transitions": [{"from": "A", "to": "B", "exitTime": 1, "duration": 0.2}]})",
         "transitions[0].duration: unknown key"},
        {"an unknown property in a clip", R"({"clips": {"C": {"colour": {}}}, "states": [{"name": "A"}]})",
         "clips.C.colour: unknown key"},
        {"an unknown axis", R"({"clips": {"C": {"localScale": {"w": []}}}, "states": [{"name": "A"}]})",
         "clips.C.localScale.w: unknown key"},
        {"keys out of order",
         R"({"clips": {"C": {"localPosition": {"x": [[1, 0], [0, 1]]}}}, "states": [{"name": "A"}]})",
         "clips.C.localPosition.x[1].time: keys must be in ascending time"},
        {"a key of three numbers",
         R"({"clips": {"C": {"localPosition": {"x": [[0, 0, 1]]}}}, "states": [{"name": "A"}]})",
         "clips.C.localPosition.x[0]: expected [time, value]"},
        {"a key without a value",
         R"({"clips": {"C": {"localPosition": {"x": [{"time": 0}]}}}, "states": [{"name": "A"}]})",
         "clips.C.localPosition.x[0]: a key needs \"time\" and \"value\""},
        {"a key at a negative time",
         R"({"clips": {"C": {"localPosition": {"x": [[-1, 0]]}}}, "states": [{"name": "A"}]})",
         "clips.C.localPosition.x[0].time: a key's time cannot be negative"},
        {"a number too large for a key",
         R"({"clips": {"C": {"localPosition": {"x": [[0, 1e300]]}}}, "states": [{"name": "A"}]})",
         "clips.C.localPosition.x[0][1]: number out of range"},
        {"a sprite key without a name",
         R"({"clips": {"C": {"sprites": [[0, 1]]}}, "states": [{"name": "A"}]})",
         "clips.C.sprites[0][1]: expected a string"},
        {"sprite keys out of order",
         R"({"clips": {"C": {"sprites": [[1, "a"], [0, "b"]]}}, "states": [{"name": "A"}]})",
         "clips.C.sprites[1].time: keys must be in ascending time"},
        {"a loop flag that is not a bool", R"({"clips": {"C": {"loop": 1}}, "states": [{"name": "A"}]})",
         "clips.C.loop: expected a bool"},
        {"a negative length", R"({"clips": {"C": {"length": -2}}, "states": [{"name": "A"}]})",
         "clips.C.length: a length cannot be negative"},
        {"a duplicate key", R"({"states": [{"name": "A"}], "states": []})", "duplicate key"},
    };
    // The trace names the row in any failure below, as the rows share the same checks.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.behaviour);
        AnimatorControllerResult r = Parse(row.json);
        EXPECT_FALSE(r);
        // A search limited to position 0 tests for a prefix: the file name has to open the
        // message, not merely occur in it.
        EXPECT_EQ(r.error.rfind("Test.json: ", 0), 0u) << r.error;
        EXPECT_NE(r.error.find(row.error), std::string::npos) << r.error;
    }
}

TEST(AnimatorControllerTest, ValidationCatchesControllersBuiltInCode) {
    // Builds a fresh valid controller for each row, so one row's damage cannot reach the next.
    // States are given as name, clip and speed, transitions as from, to, trigger and exit time.
    auto valid = [] {
        AnimatorController c;
        c.states = {{"A", -1, 1}, {"B", -1, 1}};
        c.triggers = {"T"};
        // The trigger is this transition's sole condition. Setting it to -1 in the last row
        // therefore leaves the transition with no condition at all.
        c.transitions = {{0, 1, 0, std::nullopt}};
        return c;
    };
    // The indices are chosen against small lists: with two states 2 is the first bad default, with
    // no clips even 0 is out of range, and with one trigger 1 is. The "as built" row proves that
    // the starting point passes, so the other faults come from the change made.
    const struct {
        const char* behaviour;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*spoil)(AnimatorController&);
        const char* error; // null: valid
    } rows[] = {
        {"as built", [](AnimatorController&) {}, nullptr},
        {"no states", [](AnimatorController& c) { c.states.clear(); }, "at least one state"},
        {"a default state out of range", [](AnimatorController& c) { c.defaultState = 2; }, "default state"},
        {"a clip out of range", [](AnimatorController& c) { c.states[0].clip = 0; }, "clip out of range"},
        {"a target out of range", [](AnimatorController& c) { c.transitions[0].to = 5; },
         "enters a state out of range"},
        {"a source out of range", [](AnimatorController& c) { c.transitions[0].from = 5; },
         "leaves a state out of range"},
        {"a trigger out of range", [](AnimatorController& c) { c.transitions[0].trigger = 1; },
         "trigger out of range"},
        {"neither trigger nor exit time", [](AnimatorController& c) { c.transitions[0].trigger = -1; },
         "needs a trigger or an exit time"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.behaviour);
        AnimatorController c = valid();
        row.spoil(c);
        auto fault = c.Validate();
        // A valid controller gives an empty optional, so there is no message to search and the row
        // ends here.
        if (!row.error) {
            EXPECT_FALSE(fault.has_value()) << *fault;
            continue;
        }
        ASSERT_TRUE(fault.has_value());
        EXPECT_NE(fault->find(row.error), std::string::npos) << *fault;
    }
}

TEST(AnimatorControllerTest, AMissingFileIsAnError) {
    // The path is relative and does not exist; the failure comes back in the result, with the path
    // in its message, in the same form as a parse error.
    AnimatorControllerResult r = AnimatorController::TryLoadFile("no-such-folder/Hand.json");
    EXPECT_FALSE(r);
    EXPECT_NE(r.error.find("no-such-folder/Hand.json: the file cannot be read"), std::string::npos)
        << r.error;
}

} // namespace
