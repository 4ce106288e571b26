// Fixtures of the loads-data tests: a context whose listing is read back,
// and one with the installed keyword table and an input reader.
#pragma once

#include "control/ParsekContext.h"

#include "../../tests/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace parsek::test {

// A small context with the listing open.
class DataTest : public ::testing::Test
{
protected:
    DataTest();
    explicit DataTest(std::int32_t words);

    // The listing written so far, and a fresh start of it.
    std::string listing();
    void restartListing();
    static int count(const std::string& text, const std::string& what);

    ScratchDir dir;
    RecordingHost host;
    ParsekContext ctx;
};

// The installed keyword table loaded; commands read from BDL text.
class ModelTest : public DataTest
{
protected:
    ModelTest();

    // Reads the commands of the text; returns the component of the last one.
    std::int32_t read(const std::string& text);
    // The component of a named symbol, its block and the origin of its
    // values in force (keyword k at origin + k).
    std::int32_t symbol(const std::string& name);
    std::int32_t component(const std::string& name, std::int32_t kind);
    std::int32_t valuesOrigin(std::int32_t component, std::int32_t kind);
    float value(std::int32_t component, std::int32_t kind, int k);
};

} // namespace parsek::test
