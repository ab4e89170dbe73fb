/*
 * Gives each model test a frame table loaded from an empty in-memory settings file and default
 * options, restores default options afterwards, and lets a test publish changed options through
 * SetOptions.
 */
#pragma once
// A frame table and options in force for model tests, restored afterwards.
#include "model/frames/frametable.h"
#include "platform/memini.h"
#include "settings/optionstore.h"

#include <gtest/gtest.h>
#include <memory>

class ModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TMemIniFile ini{QString()};
        auto table = std::make_shared<TFrameTable>();
        table->LoadFrameTable(ini);
        SetCurrentFrameTable(table);
        PublishOptions(TOptions());
    }
    void TearDown() override { PublishOptions(TOptions()); }
    static void SetOptions(const std::function<void(TOptions&)>& change)
    {
        TOptions o = *CurrentOptions();
        change(o);
        PublishOptions(o);
    }
};
