/*
 * Sends scene and template files from disk through the loader and checks the objects built, the
 * messages for faulty files and the moment components start to run. Each test writes its files
 * under the fixture's temporary root and then loads them. Load stops at a scene that is built but
 * not open, while the runtime's own calls open it as well. The journal shows the difference,
 * because creation steps appear there only once objects go live. Direct loads return their faults
 * in a string; loads through the runtime or the resource cache write them to the log, which is
 * captured and counted.
 */
#include "data_test_support.h"

#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/scene_data_hooks.h"
#include "engine/core/template_ref.h"

#include <cmath>

using namespace Engine;
using namespace Engine::Testing;

namespace {

// Builds the scene without opening it, so no component runs and the runtime does not list it. On
// failure the result is null and error holds the message. The file's stem is also the expected
// scene name: a Broken.json that calls itself Other is refused.
std::unique_ptr<Scene> Load(const DataTest& t, const std::string& name, std::string& error) {
    return Data::LoadSceneFile(t.root / "scenes" / (name + ".json"), error);
}

// Follows a path as scene files write it: the part before the first slash names a root, and
// Transform::Find searches for the rest below it. Canvas/Map/Robot splits into Canvas and
// Map/Robot. The result is null when nothing matches, and the scene keeps ownership of what is
// returned.
SceneObject* Find(Scene& scene, std::string_view path) {
    auto slash = path.find('/');
    // Without a slash the position is npos, and substr(0, npos) is the whole path.
    std::string_view rootName = path.substr(0, slash);
    for (const auto& r : scene.roots())
        if (r->name == rootName) {
            if (slash == std::string_view::npos)
                return r.get();
            // The first root with the right name decides. A miss below it returns null rather than
            // trying a later root of the same name, which is also how references in files are
            // resolved.
            Transform* t = r->transform.Find(path.substr(slash + 1));
            return t ? &t->sceneObject() : nullptr;
        }
    return nullptr;
}

// Compares each axis with an absolute tolerance of 1e-4, which leaves room for rounding in angles
// read back from a transform.
void ExpectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// A file with a field of every kind, references across the hierarchy and wired listeners. The
// cook comes first, so its references point forward to objects later in the file.
const char* const kGoodScene = R"({
  "name": "Kitchen",
  "objects": [
    {"name": "Cook", "components": [
      {"type": "Tests.Data.Kitchen", "fields": {
        "count": -42, "speed": 2.25, "loud": false, "title": "Soup", "mood": 7,
        "offset": [3, 4], "spot": [5, 6.5, 7], "tint": "#FF000080", "numbers": [1, 2, 3],
        "path": [{"point": [1, 1], "wait": 2}, {"label": "end"}],
        "route": {"title": "home", "start": {"point": [9, 8]}, "weights": [4, 5]},
        "buddy": "Canvas/Map/Robot",
        "target": "Canvas/Map/Robot#Tests.Data.SpecialTarget",
        "clicked": [
          {"target": "Canvas/Map/Robot#Tests.Data.Target", "operation": "SetValue", "argument": 5},
          {"target": "Canvas/Map/Robot#Tests.Data.Target", "operation": "Hit"},
          {"target": "Canvas/Hidden", "operation": "SetActive", "argument": true}],
        "scored": [{"target": "Canvas/Map/Robot#Tests.Data.Target:1", "operation": "SetValue"}],
        "picture": "sprites/cat.txt"}},
      {"type": "Tests.Data.Kitchen", "enabled": false}]},
    {"name": "Canvas",
     "transform": {"position": [1, 2, 3], "rotation": [0, 0, 90], "scale": [2, 2, 1]},
     "children": [
       {"name": "Map", "children": [
         {"name": "Robot", "components": [
           {"type": "Tests.Data.Target"},
           {"type": "Tests.Data.SpecialTarget", "fields": {"level": 4}}]}]},
       {"name": "Hidden", "active": false, "components": [{"type": "Tests.Data.Target"}]}]}
  ]
})";

// Adds nothing to the fixture but gives these tests a suite name of their own.
class SceneDataTest : public DataTest {};

// A record kept for scene data as a list of words, rebuilt into one line after reading.
struct Sentence : ISceneDataHooks {
    std::vector<std::string> words;
    // Derived from words and not registered as a field, so it stays empty until the reading hook
    // has run.
    std::string line;
    // Counts hook calls, so a record whose hook ran twice can be told from one whose hook ran
    // once.
    int reads = 0;
    void OnBeforeSceneDataWrite() override {}
    void OnAfterSceneDataRead() override {
        ++reads;
        // Starting from an empty line lets a repeated read rebuild the text instead of adding to
        // it.
        line.clear();
        // The space goes in only when the line already has text, so "hello" and "there" give
        // "hello there" with nothing in front.
        for (const auto& w : words)
            line += (line.empty() ? "" : " ") + w;
    }
};

// A hooked component that holds a hooked record, for checking the order of the two hooks. It
// copies the record's line in its own reading step, so heardAtRead would stay empty if the
// component's hook ran before the record's.
class Speaker : public Component, public ISceneDataHooks {
public:
    Sentence sentence;
    int reads = 0;
    std::string heardAtRead;
    void OnBeforeSceneDataWrite() override {}
    void OnAfterSceneDataRead() override {
        ++reads;
        heardAtRead = sentence.line;
    }
};

ORVALE_REGISTER_TYPE(Sentence, "Tests.Data.Sentence") {
    type.Field("words", &Sentence::words);
}
// Only the sentence can be set from a file; the counter and heardAtRead are there for the test to
// inspect.
ORVALE_REGISTER_TYPE(Speaker, "Tests.Data.Speaker") {
    type.Field("sentence", &Speaker::sentence);
}

// Goes through kGoodScene in its unopened state: hierarchy and transforms first, then Robot's
// components, then every field of the first Kitchen, and last a second Kitchen for which the file
// gives no fields. The ASSERT lines guard the dereferences that follow them, so they have to stay
// ahead of those checks.
TEST_F(SceneDataTest, AGoodFileBuildsEveryObjectAndFieldWithoutRunningAnything) {
    Write("scenes/Kitchen.json", kGoodScene);
    // The picture is loaded along with the scene, so its file must be there first; a missing asset
    // refuses the whole scene.
    Write("sprites/cat.txt", "meow");
    std::string error;
    auto scene = Load(*this, "Kitchen", error);
    ASSERT_TRUE(scene) << error;
    EXPECT_EQ(scene->name(), "Kitchen");
    EXPECT_FALSE(scene->isLoaded());
    ASSERT_EQ(scene->roots().size(), 2u);
    EXPECT_TRUE(DataJournal().empty()) << "nothing runs before the scene opens";

    SceneObject* canvas = Find(*scene, "Canvas");
    SceneObject* robot = Find(*scene, "Canvas/Map/Robot");
    SceneObject* hidden = Find(*scene, "Canvas/Hidden");
    SceneObject* cook = Find(*scene, "Cook");
    ASSERT_TRUE(canvas && robot && hidden && cook);
    EXPECT_EQ(robot->scene(), scene.get());
    // Robot's own flag is on, yet it is not active in the hierarchy, because the scene is not
    // open. Hidden is off by its own flag, set in the file.
    EXPECT_FALSE(robot->activeInHierarchy());
    EXPECT_FALSE(hidden->activeSelf());
    EXPECT_TRUE(robot->activeSelf());
    // Roots keep the file's order, so Cook is at 0 although it refers to objects built after it.
    EXPECT_EQ(scene->roots()[0].get(), cook);
    ASSERT_EQ(canvas->transform.childCount(), 2);
    EXPECT_EQ(canvas->transform.GetChild(0)->sceneObject().name, "Map") << "children keep the file's order";
    EXPECT_EQ(canvas->transform.GetChild(1), &hidden->transform);
    EXPECT_EQ(robot->transform.parent(), &Find(*scene, "Canvas/Map")->transform);
    ExpectNear(canvas->transform.localPosition, {1, 2, 3});
    ExpectNear(canvas->transform.localEulerAngles(), {0, 0, 90});
    ExpectNear(canvas->transform.localScale, {2, 2, 1});
    ExpectNear(robot->transform.localScale, {1, 1, 1});

    // Components keep the file's order as well. The order matters here, because the cast to Target
    // would also accept a SpecialTarget; index 0 is what makes plain the plain one.
    ASSERT_EQ(robot->components().size(), 2u);
    auto* plain = dynamic_cast<Target*>(robot->components()[0].get());
    auto* special = dynamic_cast<SpecialTarget*>(robot->components()[1].get());
    ASSERT_TRUE(plain && special);
    EXPECT_EQ(special->level, 4);

    // A disabled component is still listed, so both Kitchens are found, the second one switched
    // off by the file.
    auto kitchens = cook->GetComponents<Kitchen>();
    ASSERT_EQ(kitchens.size(), 2u);
    const Kitchen& k = *kitchens[0];
    EXPECT_EQ(k.count, -42);
    // 2.25 and 6.5 have exact binary forms, so these floats can be compared without a tolerance.
    EXPECT_EQ(k.speed, 2.25f);
    EXPECT_FALSE(k.loud);
    EXPECT_EQ(k.title, "Soup");
    // Enums are written as their number, and 7 is the value of Grumpy; a name such as "Happy" is
    // refused, as a row of the broken files shows.
    EXPECT_EQ(k.mood, Mood::Grumpy);
    EXPECT_EQ(k.offset, Vec2(3, 4));
    EXPECT_EQ(k.spot, Vec3(5, 6.5f, 7));
    // The expected colour comes from ParseHex itself, so this checks that the field and the parser
    // agree, not what the channels hold.
    EXPECT_EQ(k.tint, *ColorRGBA::ParseHex("#FF000080"));
    // The list in the file replaces the constructor's {9} instead of extending it.
    EXPECT_EQ(k.numbers, (std::vector<int>{1, 2, 3}));
    // Each item starts as a default Waypoint and takes only what the file sets. The first sets
    // point and wait and keeps the label "wp"; the second sets the label and keeps the wait of
    // 0.5.
    ASSERT_EQ(k.path.size(), 2u);
    EXPECT_EQ(k.path[0].point, Vec2(1, 1));
    EXPECT_EQ(k.path[0].wait, 2.0f);
    EXPECT_EQ(k.path[0].label, "wp");
    EXPECT_EQ(k.path[1].label, "end");
    EXPECT_EQ(k.path[1].wait, 0.5f);
    EXPECT_EQ(k.route.title, "home");
    EXPECT_EQ(k.route.start.point, Vec2(9, 8));
    // Defaults hold in a nested record too: the file sets only the point of start.
    EXPECT_EQ(k.route.start.label, "wp");
    EXPECT_EQ(k.route.weights, (std::vector<int>{4, 5}));
    // Robot comes later in the file than Cook, so a loader that bound references while still
    // reading Cook would fail here.
    EXPECT_EQ(k.buddy.Get(), robot);
    EXPECT_EQ(k.target.Get(), special) << "a reference by type finds the component of that type";
    EXPECT_EQ(k.clicked.GetPersistentEventCount(), 3);
    // A component reference without an index takes the first match, which is the plain Target at
    // index 0.
    EXPECT_EQ(k.clicked.persistent[0].target.Get(), plain);
    EXPECT_EQ(k.scored.persistent[0].target.Get(), special) << "\":1\" is the second Target, a derived one";
    ASSERT_TRUE(k.picture);
    EXPECT_EQ(k.picture->bytes, "meow");
    EXPECT_TRUE(k.enabled());

    // Fields the file does not set keep what the constructor gave them.
    const Kitchen& d = *kitchens[1];
    // Comparing with a new Kitchen instead of written values keeps these checks right when a
    // default in the class changes.
    const Kitchen fresh;
    EXPECT_FALSE(d.enabled());
    EXPECT_EQ(d.count, fresh.count);
    EXPECT_EQ(d.speed, fresh.speed);
    EXPECT_EQ(d.loud, fresh.loud);
    EXPECT_EQ(d.title, fresh.title);
    EXPECT_EQ(d.mood, fresh.mood);
    EXPECT_EQ(d.offset, fresh.offset);
    EXPECT_EQ(d.spot, fresh.spot);
    EXPECT_EQ(d.tint, fresh.tint);
    EXPECT_EQ(d.numbers, fresh.numbers);
    EXPECT_TRUE(d.path.empty());
    EXPECT_EQ(d.route.title, fresh.route.title);
    EXPECT_TRUE(d.buddy.IsNull());
    EXPECT_TRUE(d.target.IsNull());
    EXPECT_EQ(d.clicked.GetPersistentEventCount(), 0);
    EXPECT_FALSE(d.spawn);
    EXPECT_FALSE(d.picture);
}

// Opens the sample scene and fires its events by hand. The journal is compared once for the
// opening and cleared, so the second comparison sees only what the event caused.
TEST_F(SceneDataTest, OpeningTheSceneRunsCreationAndWiredListenersFireWithTheirArguments) {
    Write("scenes/Kitchen.json", kGoodScene);
    Write("sprites/cat.txt", "meow");
    std::string error;
    auto scene = Load(*this, "Kitchen", error);
    ASSERT_TRUE(scene) << error;
    // The runtime takes ownership here and the local pointer is left empty, so later lookups must
    // go through the returned scene.
    Scene* open = runtime->OpenScene(std::move(scene), SceneLoadMode::Single);
    // Creation runs for active objects only, the disabled Kitchen included; the hidden object waits.
    EXPECT_EQ(DataJournal(),
              (std::vector<std::string>{"Cook.create", "Cook.create", "Robot.create", "Robot.create"}));

    SceneObject* robot = Find(*open, "Canvas/Map/Robot");
    SceneObject* hidden = Find(*open, "Canvas/Hidden");
    auto* plain = dynamic_cast<Target*>(robot->components()[0].get());
    auto* special = dynamic_cast<SpecialTarget*>(robot->components()[1].get());
    // Cook has two Kitchens and this gives the first, the one whose listeners the file wires.
    Kitchen& k = *Find(*open, "Cook")->GetComponent<Kitchen>();
    DataJournal().clear();

    // One call reaches all three listeners: SetValue with the stored 5, Hit without an argument,
    // and SetActive(true) on the hidden object. The last one brings Hidden to life, so the
    // creation step put off at opening runs now and is the only journal entry.
    k.clicked.Invoke();
    EXPECT_EQ(plain->lastValue, 5) << "the constant argument wired in the file";
    EXPECT_EQ(plain->hits, 1);
    EXPECT_TRUE(hidden->activeInHierarchy()) << "SetActive wired on an object";
    EXPECT_EQ(DataJournal(), (std::vector<std::string>{"Hidden.create"}));

    // This listener has no argument in the file, so the 11 is passed through. It is aimed at
    // Target:1, the SpecialTarget, and the plain Target keeps the 5 it had.
    k.scored.Invoke(11);
    EXPECT_EQ(special->lastValue, 11) << "no constant: the event's own argument";
    EXPECT_EQ(plain->lastValue, 5);
}

// One fault per file; each row's message must name the file and the JSON path of the fault.
struct BrokenFile {
    // Printed with a failed check, to tell which row it was.
    const char* what;
    // Owns its text, because many rows are joined together at run time by the helpers below.
    std::string text;
    // A fragment to search for, so a row need not repeat the file name or the whole message.
    const char* expected;
};

// Wraps one object as a complete scene, which puts it at objects[0] in the fault paths.
std::string OneObject(const std::string& object) {
    return R"({"objects": [)" + object + "]}";
}
// Takes the inside of a JSON record without its braces, such as "count": 1.5, and makes it the
// fields of one Kitchen. Faults in it lie below objects[0].components[0].fields.
std::string KitchenWith(const std::string& fields) {
    return OneObject(R"({"name": "A", "components": [{"type": "Tests.Data.Kitchen", "fields": {)" + fields +
                     "}}]}");
}
// Adds an object with one Target for references to point to. Robot comes first, so the Kitchen is
// at objects[1] here and its fault paths do not begin with kFields.
std::string KitchenAndRobot(const std::string& fields) {
    return R"({"objects": [
        {"name": "Robot", "components": [{"type": "Tests.Data.Target"}]},
        {"name": "A", "components": [{"type": "Tests.Data.Kitchen", "fields": {)" +
           fields + "}}]}]}";
}

// Fits the place where KitchenWith puts its fields, and ends in a dot so that a field name can
// follow directly.
const std::string kFields = "objects[0].components[0].fields.";

// A row passes when the file is refused and the message holds both the file's path and the
// expected fragment. To add a row, choose the helper by what the value needs: KitchenWith for a
// plain field value, KitchenAndRobot for a reference that needs an object to find. If the text
// names its scene, the name has to be Broken, or the name itself becomes a fault.
TEST_F(SceneDataTest, BrokenFilesAreRefusedWithTheJsonPathOfTheFault) {
    const BrokenFile cases[] = {
        {"not JSON at all", "{\"name\": \"Broken\",\n \"objects\": [\n  {\"name\": \"A\"},,\n]}",
         "line 3, column 17: "},
        {"a list at the top", "[1, 2]", "expected a record at the top of the file"},
        {"an unknown key at the top", R"({"name": "Broken", "objectz": []})", "objectz: unknown key"},
        {"a scene name that is not the file's", R"({"name": "Other"})", "name: the scene is named \"Other\""},
        {"objects that are not a list", R"({"objects": {}})", "objects: expected a list of objects"},
        {"an object that is not a record", OneObject("3"), "objects[0]: expected an object record"},
        {"an object without a name", OneObject(R"({"active": true})"),
         "objects[0]: an object needs a \"name\""},
        {"a name that is not a string", OneObject(R"({"name": 5})"), "objects[0].name: expected a string"},
        {"a name with a slash", OneObject(R"({"name": "A/B"})"),
         "objects[0].name: an object name cannot contain '/'"},
        {"an unknown object key", OneObject(R"({"name": "A", "tag": "x"})"), "objects[0].tag: unknown key"},
        {"a key given twice", OneObject(R"({"name": "A", "name": "B"})"), "objects[0].name: duplicate key"},
        {"an active flag that is not a bool", OneObject(R"({"name": "A", "active": 1})"),
         "objects[0].active: expected a bool"},
        {"a transform that is not a record", OneObject(R"({"name": "A", "transform": [1, 2, 3]})"),
         "objects[0].transform: expected a transform record"},
        {"an unknown transform key", OneObject(R"({"name": "A", "transform": {"skew": [0, 0, 0]}})"),
         "objects[0].transform.skew: unknown key"},
        {"a rotation of 2 numbers", OneObject(R"({"name": "A", "transform": {"rotation": [0, 90]}})"),
         "objects[0].transform.rotation: expected a list of 3 numbers [x, y, z], found 2 items"},
        {"a position with a string", OneObject(R"({"name": "A", "transform": {"position": [0, "1", 2]}})"),
         "objects[0].transform.position[1]: expected a number"},
        {"a scale that is a number", OneObject(R"({"name": "A", "transform": {"scale": 2}})"),
         "objects[0].transform.scale: expected a list of 3 numbers"},
        {"children that are not a list", OneObject(R"({"name": "A", "children": {"name": "B"}})"),
         "objects[0].children: expected a list of objects"},
        {"components that are not a list", OneObject(R"({"name": "A", "components": {}})"),
         "objects[0].components: expected a list of components"},
        {"a component without a type", OneObject(R"({"name": "A", "components": [{"enabled": true}]})"),
         "objects[0].components[0]: a component needs a \"type\""},
        {"a component type that is not a string", OneObject(R"({"name": "A", "components": [{"type": 3}]})"),
         "objects[0].components[0].type: expected a type name"},
        {"an unknown type, deep down",
         OneObject(R"({"name": "A", "children": [{"name": "B"}, {"name": "C", "components": [
             {"type": "Tests.Data.Target"}, {"type": "Tests.Data.Nope"}]}]})"),
         "objects[0].children[1].components[1].type: unknown type \"Tests.Data.Nope\""},
        {"a record type as a component",
         OneObject(R"({"name": "A", "components": [{"type": "Tests.Data.Waypoint"}]})"),
         "objects[0].components[0].type: \"Tests.Data.Waypoint\" is a record type, not a component"},
        {"an abstract component",
         OneObject(R"({"name": "A", "components": [{"type": "Tests.Data.AbstractTool"}]})"),
         "objects[0].components[0].type: \"Tests.Data.AbstractTool\" cannot be created"},
        {"an unknown component key",
         OneObject(R"({"name": "A", "components": [{"type": "Tests.Data.Target", "field": {}}]})"),
         "objects[0].components[0].field: unknown key"},
        {"an enabled flag that is not a bool",
         OneObject(R"({"name": "A", "components": [{"type": "Tests.Data.Target", "enabled": "yes"}]})"),
         "objects[0].components[0].enabled: expected a bool"},
        {"fields that are not a record",
         OneObject(R"({"name": "A", "components": [{"type": "Tests.Data.Target", "fields": []}]})"),
         "objects[0].components[0].fields: expected a record of fields"},
        {"an unknown field", KitchenWith(R"("cuont": 1)"), "cuont: unknown field of Tests.Data.Kitchen"},
        {"an int given a fraction", KitchenWith(R"("count": 1.5)"),
         "count: expected a whole number, found a number"},
        {"an int given a string", KitchenWith(R"("count": "3")"),
         "count: expected a whole number, found a string"},
        {"an int out of range", KitchenWith(R"("count": 3000000000)"), "count: number out of range"},
        {"an int of 2^31 exactly", KitchenWith(R"("count": 2147483648)"), "count: number out of range"},
        {"an int far out of range", KitchenWith(R"("count": 1e300)"), "count: "},
        {"a float beyond a float", KitchenWith(R"("speed": 1e300)"), "speed: number out of range"},
        {"a float given a string", KitchenWith(R"("speed": "fast")"),
         "speed: expected a number, found a string"},
        {"a bool given a number", KitchenWith(R"("loud": 1)"), "loud: expected a bool, found a number"},
        {"a string given a number", KitchenWith(R"("title": 5)"), "title: expected a string, found a number"},
        {"an enum given its name", KitchenWith(R"("mood": "Happy")"), "mood: expected a whole number"},
        {"a Vec2 of 1 number", KitchenWith(R"("offset": [1])"), "offset: expected 2 numbers"},
        {"a Vec3 given a string", KitchenWith(R"("spot": "up")"), "spot: expected a list of numbers"},
        {"a colour that is not hex", KitchenWith(R"("tint": "#GG0000")"), "tint: expected a colour"},
        {"a colour of 2 numbers", KitchenWith(R"("tint": [1, 0])"), "tint: expected 3 to 4 numbers"},
        {"a list of ints with a string in it", KitchenWith(R"("numbers": [1, "2"])"),
         "numbers[1]: expected a whole number"},
        {"a list given a number", KitchenWith(R"("numbers": 4)"), "numbers: expected a list"},
        {"a record in a list with a wrong value", KitchenWith(R"("path": [{"wait": "long"}])"),
         "path[0].wait: expected a number"},
        {"a record in a list with an unknown field", KitchenWith(R"("path": [{}, {"speed": 1}])"),
         "path[1].speed: unknown field of Tests.Data.Waypoint"},
        {"a nested record with a wrong value", KitchenWith(R"("route": {"start": {"point": [1, "x"]}})"),
         "route.start.point[1]: expected a number"},
        {"a record given a list", KitchenWith(R"("route": [])"),
         "route: expected a record of type Tests.Data.Route"},
        {"an object reference that is a number", KitchenWith(R"("buddy": 3)"),
         "buddy: expected a reference path"},
        {"an unresolved object path", KitchenAndRobot(R"("buddy": "Robot/Arm")"),
         "objects[1].components[0].fields.buddy: unresolved reference \"Robot/Arm\": no object "
         "\"Robot/Arm\""},
        {"a path with an empty name", KitchenAndRobot(R"("buddy": "Robot//Arm")"),
         "the path has an empty name"},
        {"an object reference given a component", KitchenAndRobot(R"("buddy": "Robot#Tests.Data.Target")"),
         "fields.buddy: reference \"Robot#Tests.Data.Target\" is of the wrong type"},
        {"a component reference given an object", KitchenAndRobot(R"("target": "Robot")"),
         "fields.target: reference \"Robot\" is of the wrong type"},
        {"a component type the object lacks", KitchenAndRobot(R"("target": "A#Tests.Data.Target")"),
         "fields.target: unresolved reference \"A#Tests.Data.Target\": \"A\" has no component of type "
         "Tests.Data.Target"},
        {"a component index past the last", KitchenAndRobot(R"("target": "Robot#Tests.Data.Target:1")"),
         "\"Robot\" has only 1 component of type Tests.Data.Target"},
        {"a component index that is not a number",
         KitchenAndRobot(R"("target": "Robot#Tests.Data.Target:x")"), "expected a component index after ':'"},
        {"a reference to an unknown type", KitchenAndRobot(R"("target": "Robot#Tests.Data.Nope")"),
         "unresolved reference \"Robot#Tests.Data.Nope\": unknown type \"Tests.Data.Nope\""},
        {"listeners that are not a list", KitchenWith(R"("clicked": {})"),
         "clicked: expected a list of listeners"},
        {"a listener naming an unknown operation",
         KitchenAndRobot(R"("clicked": [{"target": "Robot#Tests.Data.Target", "operation": "Explode"}])"),
         "fields.clicked[0].operation: \"Explode\" is not an operation of Tests.Data.Target"},
        {"a listener with an unresolved target",
         KitchenAndRobot(R"("clicked": [{"target": "Robot#Tests.Data.Kitchen", "operation": "Hit"}])"),
         "fields.clicked[0].target: unresolved reference \"Robot#Tests.Data.Kitchen\""},
        {"a listener constant of the wrong type",
         KitchenAndRobot(
             R"("clicked": [{"target": "Robot#Tests.Data.Target", "operation": "SetValue", "argument": "five"}])"),
         "fields.clicked[0].argument: expected a whole-number argument"},
        {"a listener constant for an operation that takes a shared object",
         KitchenAndRobot(
             R"("clicked": [{"target": "Robot#Tests.Data.Target", "operation": "Keep", "argument": "abc"}])"),
         "fields.clicked[0].argument: the operation takes a value that only code or an event can pass"},
        {"a listener with an unknown key",
         KitchenAndRobot(
             R"("clicked": [{"target": "Robot#Tests.Data.Target", "operation": "Hit", "when": 1}])"),
         "fields.clicked[0].when: unknown field of a listener"},
        {"an asset path that is not a string", KitchenWith(R"("picture": 5)"),
         "picture: expected an asset path"},
        {"a missing asset", KitchenWith(R"("picture": "sprites/none.txt")"),
         "picture: asset \"sprites/none.txt\": no picture at none.txt"},
        {"an asset path leaving the asset folder", KitchenWith(R"("picture": "../secret.txt")"),
         "picture: asset path \"../secret.txt\" leaves the asset folder"},
        {"a missing template", KitchenWith(R"("spawn": "Prefabs/Missing")"),
         "spawn: template \"Prefabs/Missing\" not found (no assets/Resources/Prefabs/Missing.json)"},
    };
    for (const BrokenFile& c : cases) {
        // Every row overwrites the same file, so the loader has to read it anew each time.
        Write("scenes/Broken.json", c.text);
        // A new string for each row, so an earlier row's message cannot satisfy the checks.
        std::string error;
        auto scene = Load(*this, "Broken", error);
        EXPECT_FALSE(scene) << c.what;
        // Messages show the path below assets/, not the temporary folder where the file really
        // lies, which keeps them the same from run to run.
        EXPECT_NE(error.find("assets/scenes/Broken.json: "), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": " << error;
    }
    // Holds even for the rows where Robot is a valid object beside the faulty one: nothing of a
    // refused scene may run.
    EXPECT_TRUE(DataJournal().empty());
}

// Reading goes on after a fault, so one load can list them all. The file has three: the key tag,
// the type X.Y, and a number for active in the child. The whole text is compared, which also fixes
// their order and the line break between messages, with none at the end.
TEST_F(SceneDataTest, EveryFaultOfAFileIsReportedOnItsOwnLine) {
    Write("scenes/Broken.json", OneObject(R"({"name": "A", "tag": 1, "components": [{"type": "X.Y"}],
        "children": [{"name": "B", "active": 0}]})"));
    std::string error;
    EXPECT_FALSE(Load(*this, "Broken", error));
    EXPECT_EQ(error,
              "assets/scenes/Broken.json: objects[0].tag: unknown key (expected one of \"name\", \"active\", "
              "\"transform\", \"components\", \"children\")\n"
              "assets/scenes/Broken.json: objects[0].components[0].type: unknown type \"X.Y\"\n"
              "assets/scenes/Broken.json: objects[0].children[0].active: expected a bool, found a number");
}

// Each step of a path settles on the first object with that name and does not come back to try
// another. Twin/Foot fails because the first Twin has only a Hand, although the second one has a
// Foot.
TEST_F(SceneDataTest, APathTakesTheFirstOfSameNamedSiblings) {
    Write("scenes/Twins.json", R"({"objects": [
        {"name": "Twin", "children": [{"name": "Hand"}]},
        {"name": "Twin", "children": [{"name": "Hand"}, {"name": "Foot"}]},
        {"name": "A", "components": [
          {"type": "Tests.Data.Kitchen", "fields": {"buddy": "Twin/Hand"}},
          {"type": "Tests.Data.Kitchen", "fields": {"buddy": "Twin/Foot"}}]}]})");
    std::string error;
    auto scene = Load(*this, "Twins", error);
    // The reference to Twin/Hand beside it is good, but one unresolved reference is enough to
    // refuse the scene.
    EXPECT_FALSE(scene) << "the search does not go on into the second Twin";
    EXPECT_NE(error.find("objects[2].components[1].fields.buddy: unresolved reference \"Twin/Foot\""),
              std::string::npos)
        << error;

    // The same file again, now without the failing reference. Both Twins have a Hand, so the path
    // has two possible answers.
    Write("scenes/Twins.json", R"({"objects": [
        {"name": "Twin", "children": [{"name": "Hand"}]},
        {"name": "Twin", "children": [{"name": "Hand"}]},
        {"name": "A", "components": [{"type": "Tests.Data.Kitchen", "fields": {"buddy": "Twin/Hand"}}]}]})");
    scene = Load(*this, "Twins", error);
    ASSERT_TRUE(scene) << error;
    // Compares addresses, since the two Hands share a name and could not be told apart by it.
    EXPECT_EQ(scene->roots()[2]->GetComponent<Kitchen>()->buddy.Get(),
              scene->roots()[0]->children()[0].get());
}

// The order under test runs from the inside out: words is filled, the record's hook joins it into
// "hello there", and only then does the component's hook copy the line.
TEST_F(SceneDataTest, HookedRecordsAndComponentsRunTheirReadingStepOnceAfterTheirFields) {
    Write("scenes/Talk.json", R"({"objects": [{"name": "A", "components": [
        {"type": "Tests.Data.Speaker", "fields": {"sentence": {"words": ["hello", "there"]}}}]}]})");
    std::string error;
    auto scene = Load(*this, "Talk", error);
    ASSERT_TRUE(scene) << error;
    auto* speaker = scene->roots()[0]->GetComponent<Speaker>();
    EXPECT_EQ(speaker->sentence.line, "hello there");
    // A count of 1 on both sides shows that the owner's reading step does not set off the record's
    // a second time.
    EXPECT_EQ(speaker->sentence.reads, 1);
    EXPECT_EQ(speaker->reads, 1);
    EXPECT_EQ(speaker->heardAtRead, "hello there") << "the component reads after its fields";
}

// Without a name in the file the scene is named after the file's stem, Empty, and a missing list
// of objects is no fault.
TEST_F(SceneDataTest, AnEmptySceneFileIsAnEmptyScene) {
    Write("scenes/Empty.json", "{}");
    std::string error;
    auto scene = Load(*this, "Empty", error);
    ASSERT_TRUE(scene) << error;
    EXPECT_EQ(scene->name(), "Empty");
    EXPECT_TRUE(scene->roots().empty());
}

// A small scene that still leaves marks in the journal: one active Target writes Robot.create when
// the scene opens and Robot.start in a later frame.
const char* const kLevel = R"({"name": "Level", "objects": [
    {"name": "Robot", "components": [{"type": "Tests.Data.Target"}]}]})";

// Follows one background load frame by frame: requested, opened in the next Step, started in the
// Step after that.
TEST_F(SceneDataTest, ASceneLoadedThroughTheRuntimeOpensInALaterFrame) {
    Write("scenes/Level.json", kLevel);
    Step();
    // The request alone changes nothing that can be seen: the operation is unfinished, no scene
    // has the name, and no component has run.
    auto op = runtime->LoadSceneAsync("Level", SceneLoadMode::Single);
    EXPECT_FALSE(op->isDone);
    EXPECT_FALSE(runtime->GetSceneByName("Level"));
    EXPECT_TRUE(DataJournal().empty());

    // One Step finishes the operation and opens the scene, so code that sees isDone also finds the
    // scene there. Creation belongs to this frame; the start step is not in the journal yet.
    Step();
    ASSERT_TRUE(op->isDone);
    ASSERT_TRUE(op->scene);
    // Compares pointers: the operation refers to the very scene the runtime lists and has made
    // active.
    EXPECT_EQ(runtime->GetSceneByName("Level"), op->scene.Get());
    EXPECT_EQ(runtime->activeScene(), op->scene.Get());
    EXPECT_EQ(DataJournal(), (std::vector<std::string>{"Robot.create"}));
    ASSERT_TRUE(runtime->FindObject("Robot"));
    EXPECT_TRUE(runtime->FindObject("Robot")->activeInHierarchy());

    // The journal was not cleared in between, so it shows the whole life so far: one creation and
    // one start, neither repeated.
    Step();
    EXPECT_EQ(DataJournal(), (std::vector<std::string>{"Robot.create", "Robot.start"}));
}

// This call loads and opens before it returns, without a Step. A refusal gives an empty result and
// one logged error, as there is no error string to fill.
TEST_F(SceneDataTest, LoadSceneNowOpensAtOnceAndRefusesWhatItCannotLoad) {
    Write("scenes/Level.json", kLevel);
    EXPECT_TRUE(runtime->LoadSceneNow("Level", SceneLoadMode::Single));
    EXPECT_EQ(DataJournal(), (std::vector<std::string>{"Robot.create"}));

    Write("scenes/Broken.json", OneObject(R"({"name": "A", "components": [{"type": "Tests.Data.Nope"}]})"));
    struct Case {
        const char* name;
        const char* logged;
    };
    // The argument is a name, not a path. "../scenes/Level" would lead to a file that exists, so
    // its refusal must come from the form of the name; "sub/Level" has no file behind it and still
    // gets the message about the name instead of the one about a missing file.
    const Case cases[] = {
        {"Missing", "no scene file assets/scenes/Missing.json"},
        {"../scenes/Level", "\"../scenes/Level\" is not a plain scene name"},
        {"sub/Level", "is not a plain scene name"},
        {"..", "is not a plain scene name"},
        {"", "is not a plain scene name"},
        {"Broken",
         "assets/scenes/Broken.json: objects[0].components[0].type: unknown type \"Tests.Data.Nope\""},
    };
    for (const Case& c : cases) {
        // Clearing for each row makes the count of exactly 1 mean this row's error, logged once.
        Log::ClearCapture();
        EXPECT_FALSE(runtime->LoadSceneNow(c.name, SceneLoadMode::Single)) << c.name;
        EXPECT_EQ(Log::CountContaining(LogLevel::Error, c.logged), 1) << c.name;
    }
    // A Single load replaces what is open, so the old scene may be given up only after the new one
    // has been built. Level has to outlast all six refusals.
    EXPECT_TRUE(runtime->GetSceneByName("Level")) << "a refused load leaves the open scene alone";
}

// A failed load finishes as well, so code that waits for isDone must still look at scene before
// using it.
TEST_F(SceneDataTest, ABrokenSceneLoadedInTheBackgroundFinishesWithoutAScene) {
    // true is not taken as the number 1: an int field refuses a bool.
    Write("scenes/Broken.json", KitchenWith(R"("count": true)"));
    auto op = runtime->LoadSceneAsync("Broken", SceneLoadMode::Additive);
    Step();
    EXPECT_TRUE(op->isDone);
    EXPECT_FALSE(op->scene);
    // The fixture cleared the log at setup, so this counts the whole test and would show a fault
    // logged twice.
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "assets/scenes/Broken.json: " + kFields + "count"), 1);
}

// A template whose objects refer to each other and wire a listener inside it.
const char* const kRobotTemplate = R"({"object": {"name": "Robot", "children": [
    {"name": "Eye", "transform": {"position": [0, 1, 0]}, "components": [{"type": "Tests.Data.Target"}]},
    {"name": "Brain", "components": [{"type": "Tests.Data.Kitchen", "fields": {
        "count": 8,
        "buddy": "Robot/Eye",
        "target": "Robot/Eye#Tests.Data.Target",
        "clicked": [{"target": "Robot/Eye#Tests.Data.Target", "operation": "SetValue", "argument": 3}]}}]}]}})";

// A template is a tree of objects outside any scene. Loading it must leave it inert, and
// Instantiate must copy it so that references within the tree lead to the copy, while the original
// keeps its own.
TEST_F(SceneDataTest, ATemplateNeverRunsAndItsCloneRefersToItself) {
    Write("Resources/Prefabs/Robot.json", kRobotTemplate);
    auto robot = Resources::LoadTemplate("Prefabs/Robot");
    ASSERT_TRUE(robot);
    EXPECT_EQ(robot->path(), "Prefabs/Robot");
    // Compares the shared pointers, so an equal template read a second time would fail.
    EXPECT_EQ(Resources::LoadTemplate("Prefabs/Robot"), robot) << "loaded once";
    EXPECT_EQ(Resources::Load<Template>("Prefabs/Robot"), robot) << "the same template as an asset";

    const SceneObject& original = robot->root();
    // Without a scene nothing in the tree is active, which is why its components do not run.
    EXPECT_EQ(original.scene(), nullptr);
    EXPECT_FALSE(original.activeInHierarchy());
    ASSERT_EQ(original.children().size(), 2u);
    // Taken by index, as children keep the file's order: Eye at 0, Brain at 1.
    const SceneObject& originalEye = *original.children()[0];
    const Kitchen& originalBrain = *original.children()[1]->GetComponent<Kitchen>();
    // Paths in a template begin with its own root, so Robot/Eye is Eye below the root Robot.
    EXPECT_EQ(originalBrain.buddy.Get(), &originalEye);
    ExpectNear(originalEye.transform.localPosition, {0, 1, 0});
    EXPECT_TRUE(DataJournal().empty());

    // Creation runs inside this call. Eye comes before Brain as in the tree, and Robot itself has
    // no components and leaves no entry.
    SceneObject* clone = Instantiate(original);
    ASSERT_TRUE(clone);
    EXPECT_TRUE(clone->activeInHierarchy());
    EXPECT_EQ(DataJournal(), (std::vector<std::string>{"Eye.create", "Brain.create"}));
    // Looked up from the clone, so the path starts below Robot and the checks compare with the
    // clone's own Eye.
    SceneObject* eye = &clone->transform.Find("Eye")->sceneObject();
    Kitchen& brain = *clone->transform.Find("Brain")->sceneObject().GetComponent<Kitchen>();
    EXPECT_EQ(brain.count, 8);
    EXPECT_EQ(brain.buddy.Get(), eye) << "remapped to the clone";
    EXPECT_EQ(brain.target.Get(), eye->GetComponent<Target>());
    // Listener targets are remapped like other references: the stored 3 arrives in the clone's
    // Eye, and the original's Target keeps its initial -1.
    brain.clicked.Invoke();
    EXPECT_EQ(eye->GetComponent<Target>()->lastValue, 3);
    EXPECT_EQ(originalEye.GetComponent<Target>()->lastValue, -1) << "the template is untouched";
    EXPECT_EQ(originalBrain.buddy.Get(), &originalEye);

    // A second copy shows that the first one left the template's references alone: this Brain must
    // refer to its own Eye, not to the first clone's.
    SceneObject* second = Instantiate(original);
    EXPECT_EQ(second->transform.Find("Brain")->sceneObject().GetComponent<Kitchen>()->buddy.Get(),
              &second->transform.Find("Eye")->sceneObject());
}

// The path is relative to the Resources folder and has no extension. A field of this kind loads
// its template together with the scene, so a missing one refuses the scene; the lazy reference
// below works differently.
TEST_F(SceneDataTest, ATemplateFieldHoldsTheTemplateByResourcePath) {
    Write("Resources/Prefabs/Robot.json", kRobotTemplate);
    Write("scenes/Factory.json", KitchenWith(R"("spawn": "Prefabs/Robot")"));
    std::string error;
    auto scene = Load(*this, "Factory", error);
    ASSERT_TRUE(scene) << error;
    const Kitchen& k = *scene->roots()[0]->GetComponent<Kitchen>();
    ASSERT_TRUE(k.spawn);
    // Equal pointers show that the field shares the cached template instead of holding a copy.
    EXPECT_EQ(k.spawn, Resources::LoadTemplate("Prefabs/Robot"));
}

// A list of templates read only when one is used, as the play screen holds its levels.
class Levels : public Component {
public:
    // The test uses these through a const Levels, so a reference can load its template even when
    // it is const.
    std::vector<TemplateRef> levels;
};
ORVALE_REGISTER_TYPE(Levels, "Tests.Data.Levels") {
    type.Field("levels", &Levels::levels);
}

// Takes a whole JSON list with its brackets, unlike KitchenWith, which takes bare members.
std::string LevelsWith(const std::string& list) {
    return R"({"objects": [{"name": "Play", "components": [{"type": "Tests.Data.Levels", "fields": {"levels": )" +
           list + "}}]}]}";
}

// Divides the checks between two moments. The form of a path and the existence of its file are
// checked when the scene loads; what the file contains is checked only when the template is first
// used.
TEST_F(SceneDataTest, ALazyTemplateIsReadAtItsFirstUseNotWithTheScene) {
    Write("Resources/Levels/One.json", kRobotTemplate);
    Write("Resources/Levels/Two.json", R"({"object": {"name": "Two"}})");
    Write("Resources/Levels/Broken.json", R"({"object": {"name": "B", "components": [{"type": "Tests.Data.Nope"}]}})");
    // Levels/Broken exists on disk, and that is enough for the scene to load although its contents
    // are faulty.
    Write("scenes/Play.json", LevelsWith(R"(["Levels/One", "Levels/Two", "Levels/Broken", ""])"));
    std::string error;
    auto scene = Load(*this, "Play", error);
    ASSERT_TRUE(scene) << error << " (a broken template is found when it is used)";
    const Levels& l = *scene->roots()[0]->GetComponent<Levels>();
    ASSERT_EQ(l.levels.size(), 4u);
    for (const TemplateRef& level : l.levels)
        EXPECT_FALSE(level.IsLoaded()) << level.path() << " was read with the scene";
    EXPECT_EQ(l.levels[1].path(), "Levels/Two");

    // Testing a reference as a condition counts as use and reads the file, so the IsLoaded checks
    // above have to come first.
    ASSERT_TRUE(l.levels[1]);
    EXPECT_EQ(l.levels[1]->root().name, "Two");
    EXPECT_FALSE(l.levels[0].IsLoaded()) << "using one level reads only that one";
    EXPECT_EQ(l.levels[1].Get(), Resources::LoadTemplate("Levels/Two")) << "shared with the resource cache";

    // Cleared ahead of both uses of the broken entry. The first use logs the error and the second
    // must not, so the count after them is 1.
    Log::ClearCapture();
    EXPECT_FALSE(l.levels[2]) << "a broken template reads as no template";
    EXPECT_FALSE(l.levels[2].Get()) << "and is tried once";
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "assets/Resources/Levels/Broken.json: "
                                                    "object.components[0].type: unknown type"),
              1);
    EXPECT_FALSE(l.levels[3]) << "an empty path is no template";

    struct Case {
        const char* what;
        const char* list;
        const char* fault;
    };
    // These lists are refused at scene load, before any template is used. In the first row the
    // good entry at 0 does not save the missing one at 1.
    const Case refused[] = {
        {"a missing file", R"(["Levels/One", "Levels/Three"])",
         "levels[1]: template \"Levels/Three\" not found (no assets/Resources/Levels/Three.json)"},
        {"a path out of the asset folder", R"(["../Levels/One"])",
         "levels[0]: template path \"../Levels/One\" leaves the asset folder"},
        {"not a path", R"([3])", "levels[0]: expected a template path"},
    };
    for (const Case& c : refused) {
        // Adds the row's name to a failure in either check below, neither of which prints it.
        SCOPED_TRACE(c.what);
        Write("scenes/Bad.json", LevelsWith(c.list));
        EXPECT_FALSE(Load(*this, "Bad", error));
        EXPECT_NE(error.find(c.fault), std::string::npos) << error;
    }
}

// LoadTemplate returns null and logs the reason, so the messages are read from the log. Their
// paths begin with object, the single root, where those of a scene begin with objects[0].
TEST_F(SceneDataTest, BrokenTemplatesAreRefusedWithTheirFileAndPath) {
    struct Case {
        const char* what;
        // A resource path; the loop adds the folder and the extension when it writes the file.
        const char* file;
        const char* text;
        const char* logged;
    };
    // References are looked up within the template alone, so Canvas is unresolved here whatever an
    // open scene may contain. A second root cannot be given either, since objects is not a known
    // key of a template file.
    const Case cases[] = {
        {"no object", "Prefabs/Empty", R"({})",
         "assets/Resources/Prefabs/Empty.json: a template needs an \"object\""},
        {"two roots", "Prefabs/Two", R"({"object": {"name": "A"}, "objects": []})",
         "assets/Resources/Prefabs/Two.json: objects: unknown key"},
        {"an unknown type", "Prefabs/Bad",
         R"({"object": {"name": "A", "components": [{"type": "Tests.Data.Nope"}]}})",
         "assets/Resources/Prefabs/Bad.json: object.components[0].type: unknown type"},
        {"a reference out of the template", "Prefabs/Out",
         R"({"object": {"name": "A", "components": [{"type": "Tests.Data.Kitchen", "fields": {"buddy": "Canvas"}}]}})",
         "assets/Resources/Prefabs/Out.json: object.components[0].fields.buddy: unresolved reference "
         "\"Canvas\""},
        {"not JSON", "Prefabs/Text", "object: A", "assets/Resources/Prefabs/Text.json: line 1, column 1:"},
    };
    // Each row has a file of its own, so a result kept from an earlier row cannot stand in for
    // this one.
    for (const Case& c : cases) {
        Write(std::string("Resources/") + c.file + ".json", c.text);
        Log::ClearCapture();
        EXPECT_FALSE(Resources::LoadTemplate(c.file)) << c.what;
        EXPECT_EQ(Log::CountContaining(LogLevel::Error, c.logged), 1) << c.what;
    }
}

// A Template field loads its template at once, so a circle would go on without end if it were not
// noticed. Chicken asks for Egg and Egg asks for Chicken again while the first request is still
// being read; Self is the shortest circle, with one file.
TEST_F(SceneDataTest, TemplatesThatLeadBackToThemselvesAreRefused) {
    Write(
        "Resources/Prefabs/Chicken.json",
        R"({"object": {"name": "C", "components": [{"type": "Tests.Data.Kitchen", "fields": {"spawn": "Prefabs/Egg"}}]}})");
    Write(
        "Resources/Prefabs/Egg.json",
        R"({"object": {"name": "E", "components": [{"type": "Tests.Data.Kitchen", "fields": {"spawn": "Prefabs/Chicken"}}]}})");
    Write(
        "Resources/Prefabs/Self.json",
        R"({"object": {"name": "S", "components": [{"type": "Tests.Data.Kitchen", "fields": {"spawn": "Prefabs/Self"}}]}})");
    EXPECT_FALSE(Resources::LoadTemplate("Prefabs/Chicken"));
    // At least one, because the number of messages for a circle of two files is not what this test
    // fixes.
    EXPECT_GE(Log::CountContaining(LogLevel::Error, "refers back to itself"), 1);
    // The messages about Chicken and Egg must not mix with the exact count for Self.
    Log::ClearCapture();
    EXPECT_FALSE(Resources::LoadTemplate("Prefabs/Self"));
    // The inner refusal is quoted inside the outer message, so a single entry names both the field
    // that asked for the template and the reason it failed.
    EXPECT_EQ(Log::CountContaining(
                  LogLevel::Error,
                  "assets/Resources/Prefabs/Self.json: object.components[0].fields.spawn: template "
                  "\"Prefabs/Self\" could not be loaded: assets/Resources/Prefabs/Self.json: the "
                  "template refers back to itself"),
              1);
}

} // namespace
