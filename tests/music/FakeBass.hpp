// The scripted state of the fake audio library that the player tests load:
// what each entry point returns and what the player passed to it.
#pragma once

#include <cstdint>

struct FakeBassState {
    // Scripted results.
    std::uint32_t version = 0x02030000u;
    const char* descriptions[8] = {};  // by device number; null = no device
    int initResult = 1;
    std::uint32_t config = 0;
    int errorCode = 0;
    std::uint32_t streamHandle = 7;
    std::uint64_t lengthBytes = 0;
    float seconds = 0.0f;
    std::uint64_t position = 0;
    std::uint32_t attrFrequency = 44100;
    std::uint32_t attrVolume = 100;
    int attrPan = 0;

    // Records of the calls.
    char log[512] = {};  // one letter per call, see FakeBass.cpp
    int askedDevices[16] = {};
    int askedDeviceCount = 0;
    int initArgs[3] = {};
    const void* initWindow = reinterpret_cast<const void*>(1);
    const void* initDriver = reinterpret_cast<const void*>(1);
    int createFromMemory = -1;
    const void* createSource = nullptr;
    std::uint32_t createOffset = 99, createLength = 99, createFlags = 99;
    std::uint32_t configOption = 0;
    std::uint32_t lastHandle = 12345;
    std::uint64_t bytesToSeconds = 0;
    std::uint64_t seekBytes = 0;
    int playRestart = -1;
    std::uint32_t masterVolume = 999;
    int setAttrs[3] = {};
    std::uint32_t freedStream = 0;
};

extern "C" FakeBassState* fakeBassState();
