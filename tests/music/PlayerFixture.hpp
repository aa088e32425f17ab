// Loads the fake audio library into the player and resets its script.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>

#include "FakeBass.hpp"
#include "music/MusicPlayer.hpp"

class FakeLibraryTest : public ::testing::Test {
protected:
    virtual const char* libraryPath() const { return FAKE_BASS_PATH; }

    void SetUp() override {
        handle = dlopen(libraryPath(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        auto get = reinterpret_cast<FakeBassState* (*)()>(dlsym(handle, "fakeBassState"));
        ASSERT_NE(get, nullptr);
        fake = get();
        *fake = FakeBassState{};
        musicplayer::loadBassFrom(libraryPath());
    }

    void TearDown() override {
        musicplayer::musicShutdown();
        if (handle) dlclose(handle);
    }

    // Opens the device with the library reporting a period of u ms.
    void initWithPeriod(std::uint32_t u) {
        fake->config = u;
        fake->initResult = 1;
        ASSERT_EQ(musicplayer::musicInit(1), 1);
    }

    void openStream(float seconds = 1.0f) {
        fake->seconds = seconds;
        ASSERT_EQ(musicplayer::musicLoadFile("music.ogg"), 1);
    }

    void clearLog() { std::memset(fake->log, 0, sizeof fake->log); }

    void* handle = nullptr;
    FakeBassState* fake = nullptr;
};
