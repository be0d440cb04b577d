#pragma once
// Test-only access to Localization's class-level state. Reset() forgets only the selection and the
// single-language table; tests need every field back at its initial value between cases.

#include "localization/localization.h"

namespace Orvale::Utilities {

struct LocalizationTestAccess {
    /// Every class-level field of Localization back to its initial value, hooks and subscribers included.
    static void ResetAll();

    static std::int32_t languageIndex() { return Localization::mLanguageIndex; }
    static std::int32_t defaultCascadingLanguageIndex() {
        return Localization::mDefaultCascadingLanguageIndex;
    }
    static bool merging() { return Localization::mMerging; }
    static const std::string& languageField() { return Localization::mLanguage; }
    static const StringMap& oldDictionary() { return Localization::mOldDictionary; }
    static const Dictionary& dictionaryField() { return Localization::mDictionary; }
    static const std::vector<std::string>& languagesField() { return Localization::mLanguages; }
};

} // namespace Orvale::Utilities
