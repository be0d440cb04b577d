// Scene-data registration of the collections' concrete kinds.

#include "engine/core/component.h"
#include "utilities/generic_vector3.h"
#include "utilities/sdictionary_string_scene_object.h"
#include "utilities/stuple.h"

using Orvale::Utilities::BoolVector3;
using Orvale::Utilities::IntVector3;
using Orvale::Utilities::StringVector3;
using Orvale::Utilities::Collections::SDictionaryStringSceneObject;
using Orvale::Utilities::Collections::STupleIntInt;

// Each Field pairs a registered name with a member pointer. The name is a separate string, so
// renaming the C++ member does not change it, while editing the string does. Only the keys and
// values members are registered here.
ORVALE_REGISTER_TYPE(SDictionaryStringSceneObject, "Orvale.Utilities.Collections.SDictionaryStringSceneObject") {
    type.Field("serializedKeys", &SDictionaryStringSceneObject::serializedKeys)
        .Field("serializedValues", &SDictionaryStringSceneObject::serializedValues);
}

ORVALE_REGISTER_TYPE(STupleIntInt, "Orvale.Utilities.Collections.STupleIntInt") {
    type.Field("item1", &STupleIntInt::item1).Field("item2", &STupleIntInt::item2);
}

// The three vector kinds use the same field names x, y and z, but each lists its own member
// pointers, so a change to the fields has to be repeated in all three.
ORVALE_REGISTER_TYPE(BoolVector3, "Orvale.Utilities.BoolVector3") {
    type.Field("x", &BoolVector3::x).Field("y", &BoolVector3::y).Field("z", &BoolVector3::z);
}

ORVALE_REGISTER_TYPE(IntVector3, "Orvale.Utilities.IntVector3") {
    type.Field("x", &IntVector3::x).Field("y", &IntVector3::y).Field("z", &IntVector3::z);
}

ORVALE_REGISTER_TYPE(StringVector3, "Orvale.Utilities.StringVector3") {
    type.Field("x", &StringVector3::x).Field("y", &StringVector3::y).Field("z", &StringVector3::z);
}
