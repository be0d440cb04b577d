/*
 * Marks its scene object to survive scene changes and starts with all five tables empty; CleanAll
 * can empty them again later.
 */
#include "app/persistent_general_dictionary.h"

ORVALE_REGISTER_TYPE(PersistentGeneralDictionary, "PersistentGeneralDictionary") {}

void PersistentGeneralDictionary::OnCreation() {
    sceneObject().SurviveSceneChanges();
    CleanAll();
}

void PersistentGeneralDictionary::CleanAll() {
    boolDictionary = {};
    intDictionary = {};
    floatDictionary = {};
    stringDictionary = {};
    sceneObjectDictionary = {};
}
