#include "engine/platform/culture_compare.h"

#include <unicode/ucol.h>
#include <unicode/uloc.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/core/log.h"

namespace Engine {
namespace {

// "de_DE.UTF-8@euro" → "de_DE"; "C" and "POSIX" mean no particular culture.
std::string LocaleFromEnvironment() {
    for (const char* name : {"LC_ALL", "LC_COLLATE", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value)
            continue;
        std::string locale(value);
        if (auto cut = locale.find_first_of(".@"); cut != std::string::npos)
            locale.resize(cut);
        if (locale == "C" || locale == "POSIX" || locale.empty())
            return "root";
        return locale;
    }
    return "root";
}

struct CollatorClose {
    void operator()(UCollator* c) const { ucol_close(c); }
};

struct ThreadCollator {
    std::string locale;
    std::unique_ptr<UCollator, CollatorClose> collator;
};

UCollator* CollatorFor(const std::string& locale) {
    thread_local ThreadCollator current;
    if (current.collator && current.locale == locale)
        return current.collator.get();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCollator, CollatorClose> made(ucol_open(locale.c_str(), &status));
    if (U_FAILURE(status) || !made) {
        Log::Error("[Platform] [Collation] no collator for \"" + locale + "\" (" + u_errorName(status) +
                   "); comparing by the root locale");
        status = U_ZERO_ERROR;
        made.reset(ucol_open("", &status));
        if (U_FAILURE(status))
            made.reset();
    }
    current.locale = locale;
    current.collator = std::move(made);
    return current.collator.get();
}

int ByBytes(std::string_view left, std::string_view right) {
    const int c = left.compare(right);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int Collate(const UCollator* collator, std::string_view left, std::string_view right) {
    if (!collator)
        return ByBytes(left, right);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result = ucol_strcollUTF8(collator, left.data(), static_cast<int32_t>(left.size()),
                                                     right.data(), static_cast<int32_t>(right.size()), &status);
    if (U_FAILURE(status))
        return ByBytes(left, right);
    return result == UCOL_LESS ? -1 : (result == UCOL_GREATER ? 1 : 0);
}

} // namespace

struct CultureComparer::Collator {
    std::string locale;
    std::unique_ptr<UCollator, CollatorClose> collator;
};

CultureComparer::CultureComparer() : CultureComparer(LocaleFromEnvironment()) {}

CultureComparer::CultureComparer(const std::string& locale) {
    auto made = std::make_shared<Collator>();
    made->locale = locale;
    UErrorCode status = U_ZERO_ERROR;
    made->collator.reset(ucol_open(locale == "root" ? "" : locale.c_str(), &status));
    if (U_FAILURE(status) || !made->collator) {
        Log::Error("[Platform] [Collation] no collator for \"" + locale + "\" (" + u_errorName(status) +
                   "); comparing by the root locale");
        status = U_ZERO_ERROR;
        made->collator.reset(ucol_open("", &status));
        if (U_FAILURE(status))
            made->collator.reset();
    }
    collator_ = std::move(made);
}

int CultureComparer::Compare(std::string_view left, std::string_view right) const {
    return Collate(collator_->collator.get(), left, right);
}

const std::string& CultureComparer::Locale() const {
    return collator_->locale;
}

std::string CultureCompareLocale() {
    return LocaleFromEnvironment();
}

int CultureCompare(std::string_view left, std::string_view right) {
    // The environment is read on every call (a test or the host may change it), but the locale
    // name is only worked out again when one of its three variables changed.
    thread_local std::string seen[3];
    thread_local bool seenSet[3] = {false, false, false};
    thread_local std::string locale;
    bool changed = locale.empty();
    const char* names[3] = {"LC_ALL", "LC_COLLATE", "LANG"};
    for (int i = 0; i < 3; ++i) {
        const char* value = std::getenv(names[i]);
        if ((value != nullptr) != seenSet[i] || (value && seen[i] != value)) {
            changed = true;
            seenSet[i] = value != nullptr;
            seen[i] = value ? value : "";
        }
    }
    if (changed)
        locale = LocaleFromEnvironment();
    return Collate(CollatorFor(locale), left, right);
}

} // namespace Engine
