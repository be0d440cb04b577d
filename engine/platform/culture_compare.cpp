#include "engine/platform/culture_compare.h"

#include <unicode/ucol.h>
#include <unicode/uloc.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "engine/core/log.h"
#include "engine/core/shared_library.h"

namespace Engine {
namespace {

// ICU's function names carry its major version ("ucol_open_72"); its headers rename every call.
#define ORVALE_ICU_TEXT_(x) #x
#define ORVALE_ICU_TEXT(x) ORVALE_ICU_TEXT_(x)

// ICU's collator, opened at the first comparison rather than linked: a start that sorts nothing
// never loads ICU and its data. Only the header types are used; calls go through these.
struct Icu {
    SharedLibrary library;
    decltype(&::ucol_open) open = nullptr;
    decltype(&::ucol_close) close = nullptr;
    decltype(&::ucol_strcollUTF8) strcollUTF8 = nullptr;
    decltype(&::u_errorName) errorName = nullptr;
};

// The process's ICU, opened once and kept until exit (thread-local collators close at thread
// exit); null, with one error on the log, when it cannot be loaded: comparisons then go by bytes.
const Icu* SharedIcu() {
    static std::once_flag once;
    static const Icu* shared = nullptr;
    std::call_once(once, [] {
        auto icu = std::make_unique<Icu>();
        Result<SharedLibrary> opened =
            SharedLibrary::Open({"libicui18n.so." ORVALE_ICU_TEXT(U_ICU_VERSION_MAJOR_NUM)});
        std::string why = opened ? std::string() : opened.error();
        if (opened) {
            icu->library = std::move(opened).value();
            // The i18n library's look-ups reach the common library it stands on.
            if (icu->library.Bind(icu->open, ORVALE_ICU_TEXT(ucol_open), &why) &&
                icu->library.Bind(icu->close, ORVALE_ICU_TEXT(ucol_close), &why) &&
                icu->library.Bind(icu->strcollUTF8, ORVALE_ICU_TEXT(ucol_strcollUTF8), &why) &&
                icu->library.Bind(icu->errorName, ORVALE_ICU_TEXT(u_errorName), &why))
                shared = icu.release();
        }
        if (!shared)
            Log::Error("[Platform] [Collation] ICU cannot be used (" + why + "); comparing by bytes");
    });
    return shared;
}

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
    void operator()(UCollator* c) const {
        if (const Icu* icu = SharedIcu())
            icu->close(c);
    }
};

// A collator for `locale` ("" is the root locale), falling back to the root locale with an
// error; null without ICU.
std::unique_ptr<UCollator, CollatorClose> OpenCollator(const std::string& locale) {
    const Icu* icu = SharedIcu();
    if (!icu)
        return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCollator, CollatorClose> made(icu->open(locale.c_str(), &status));
    if (U_FAILURE(status) || !made) {
        Log::Error("[Platform] [Collation] no collator for \"" + (locale.empty() ? "root" : locale) +
                   "\" (" + icu->errorName(status) + "); comparing by the root locale");
        status = U_ZERO_ERROR;
        made.reset(icu->open("", &status));
        if (U_FAILURE(status))
            made.reset();
    }
    return made;
}

struct ThreadCollator {
    std::string locale;
    std::unique_ptr<UCollator, CollatorClose> collator;
};

UCollator* CollatorFor(const std::string& locale) {
    thread_local ThreadCollator current;
    if (current.collator && current.locale == locale)
        return current.collator.get();
    current.collator = OpenCollator(locale);
    current.locale = locale;
    return current.collator.get();
}

int ByBytes(std::string_view left, std::string_view right) {
    const int c = left.compare(right);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int Collate(const UCollator* collator, std::string_view left, std::string_view right) {
    const Icu* icu = SharedIcu();
    if (!collator || !icu)
        return ByBytes(left, right);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result = icu->strcollUTF8(collator, left.data(), static_cast<int32_t>(left.size()),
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
    made->collator = OpenCollator(locale == "root" ? "" : locale);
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
