// libFuzzer target for the settings file parser. Property: whatever the parser accepts, saving it
// and loading the saved bytes gives the same values (and no record is lost on the way).
#include "vesk/core/Defaults.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char* what, const QByteArray& saved)
{
    std::fprintf(stderr, "round trip broken: %s\nsaved:\n%s\n", what, saved.constData());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto first = vesk::Defaults::parse(input);
    if (!first)
        return 0;
    const QByteArray saved = vesk::Defaults::serialize(first->values);
    const auto second = vesk::Defaults::parse(saved);
    if (!second)
        fail("the saved file does not load", saved);
    if (second->droppedRecords != 0)
        fail("the saved file has unreadable records", saved);
    // The parser never yields a NaN, so == compares every value exactly.
    if (first->values != second->values)
        fail("the values differ", saved);
    if (vesk::Defaults::serialize(second->values) != saved)
        fail("saving again gives other bytes", saved);
    return 0;
}
