// The sound-card layer through its exported functions, loaded as the
// device effect library loads it.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/registry/RegistryStore.h"
#include "support/TempDir.h"
#include "zelto/DriverInterfaces.h"

using namespace zelto;

namespace {

// The text the layer is given when counting and opening devices; the karaoke device's description
// must contain it.
constexpr const char* kText = "USB\\VID_2E6A&PID_0301";

// The layer's exported functions, looked up by name; when the library fails to load, every pointer
// stays null, and a missing symbol leaves only its own pointer null.
struct Layer {
    void* lib = nullptr;
    ZeltoCreateDriverObjectFn* create = nullptr;
    int (*liveObjects)() = nullptr;
    int (*openHandles)() = nullptr;
    VistaGetNumberAudioDevicesFn* count = nullptr;
    VistaGetAudioDeviceHandleByIndexFn* open = nullptr;
    VistaQueryAudioDeviceInfoFn* query = nullptr;
    VistaCloseAudioDeviceHandleFn* close = nullptr;
    VistaSetMasterVolumeScalarFn* volume = nullptr;
    VistaSetAudioMonitorFn* monitor = nullptr;
    VistaGetUnitCountFn* unitCount = nullptr;
    VistaGetUnitNameFn* unitName = nullptr;
    VistaSetUnitEnableFn* unitEnable = nullptr;

    Layer() {
        // RTLD_NOW resolves all of the library's references while loading, so an unresolved one
        // makes dlopen fail here rather than in the middle of a test.
        lib = dlopen((std::string(VOKARI_BIN_DIR) + "/Driver/libZelto.so").c_str(),
                     RTLD_NOW | RTLD_LOCAL);
        if (lib == nullptr)
            return;
        auto f = [&](const char* name) { return dlsym(lib, name); };
        create = reinterpret_cast<ZeltoCreateDriverObjectFn*>(f("ZeltoCreateDriverObject"));
        liveObjects = reinterpret_cast<int (*)()>(f("ZeltoLiveObjectCount"));
        openHandles = reinterpret_cast<int (*)()>(f("ZeltoOpenHandleCount"));
        count = reinterpret_cast<VistaGetNumberAudioDevicesFn*>(f("VistaGetNumberAudioDevices"));
        open = reinterpret_cast<VistaGetAudioDeviceHandleByIndexFn*>(
            f("VistaGetAudioDeviceHandleByIndex"));
        query = reinterpret_cast<VistaQueryAudioDeviceInfoFn*>(f("VistaQueryAudioDeviceInfo"));
        close = reinterpret_cast<VistaCloseAudioDeviceHandleFn*>(f("VistaCloseAudioDeviceHandle"));
        volume = reinterpret_cast<VistaSetMasterVolumeScalarFn*>(f("VistaSetMasterVolumeScalar"));
        monitor = reinterpret_cast<VistaSetAudioMonitorFn*>(f("VistaSetAudioMonitor"));
        unitCount = reinterpret_cast<VistaGetUnitCountFn*>(f("VistaGetUnitCount"));
        unitName = reinterpret_cast<VistaGetUnitNameFn*>(f("VistaGetUnitName"));
        unitEnable = reinterpret_cast<VistaSetUnitEnableFn*>(f("VistaSetUnitEnable"));
    }
};

class ZeltoTest : public ::testing::Test {
  protected:
    // XDG_CONFIG_HOME is the per-user config base of the XDG convention; pointing it at the test's
    // folder keeps what is looked up through it inside that folder. The assertion reports
    // dlerror's reason for a failed load.
    void SetUp() override {
        ::setenv("XDG_CONFIG_HOME", home_.Path().c_str(), 1);
        ASSERT_NE(layer_.lib, nullptr) << dlerror();
    }

    // The karaoke device's handle, or null.
    void* OpenKaraokeDevice() {
        // Counts the devices, opens each in turn and keeps the first whose type is karaoke and
        // whose description contains kText, closing every other one it opened; null when counting
        // fails or none matches, and the caller must close the handle returned.
        int n = 0;
        if (!layer_.count(0, &n, kText))
            return nullptr;
        for (int i = 0; i < n; ++i) {
            void* h = nullptr;
            if (!layer_.open(&h, 0, i, kText))
                continue;
            int type = 0;
            // Zero-filled so the description is terminated even when the query writes nothing.
            char text[kDescriptionSize] = {};
            layer_.query(h, kInfoType, &type);
            layer_.query(h, kInfoDescription, text);
            if (type == kDeviceTypeKaraoke && std::strstr(text, kText) != nullptr)
                return h;
            layer_.close(h);
        }
        return nullptr;
    }

    testing_support::TempDir home_;
    Layer layer_;
};

TEST_F(ZeltoTest, PresentsOneKaraokeDeviceWithItsUnits) {
    int n = 0;
    ASSERT_TRUE(layer_.count(0, &n, kText));
    EXPECT_GE(n, 1) << "even a machine without a card has the karaoke device";
    void* h = OpenKaraokeDevice();
    ASSERT_NE(h, nullptr);
    // Only the kept handle is open, since OpenKaraokeDevice closed the others.
    EXPECT_EQ(layer_.openHandles(), 1);
    int units = 0;
    ASSERT_TRUE(layer_.unitCount(h, kUnitKindCapture, &units));
    bool loudness = false;
    for (int u = 0; u < units; ++u) {
        char name[kUnitNameSize];
        Guid type{};
        ASSERT_TRUE(layer_.unitName(h, kUnitKindCapture, u, name, &type));
        // The name must end inside its buffer.
        EXPECT_LT(std::strlen(name), static_cast<std::size_t>(kUnitNameSize));
        loudness = loudness || type == kUnitTypeLoudness;
    }
    EXPECT_TRUE(loudness);
    EXPECT_TRUE(layer_.close(h));
    // A second close and a query on the closed handle both fail, and the open count returns to 0.
    EXPECT_FALSE(layer_.close(h)) << "a closed handle is no handle";
    int type = 0;
    EXPECT_FALSE(layer_.query(h, kInfoType, &type));
    EXPECT_EQ(layer_.openHandles(), 0);
}

TEST_F(ZeltoTest, SwitchesWithoutControlsLiveInTheStateFile) {
    void* h = OpenKaraokeDevice();
    ASSERT_NE(h, nullptr);
    int value = -1;
    // The third argument selects reading (0) or writing (1), and the fourth the unit: unit 1 is
    // read, flipped and read back.
    ASSERT_TRUE(layer_.unitEnable(h, kUnitKindCapture, 0, 1, &value));
    const int mixBefore = value;
    int set = mixBefore ? 0 : 1;
    ASSERT_TRUE(layer_.unitEnable(h, kUnitKindCapture, 1, 1, &set));
    ASSERT_TRUE(layer_.unitEnable(h, kUnitKindCapture, 0, 1, &value));
    EXPECT_EQ(value, set);
    ASSERT_TRUE(layer_.monitor(h, 0, &value));
    // The monitor switch is flipped the same way, from whatever it held, so neither check depends
    // on the starting state.
    set = value ? 0 : 1;
    ASSERT_TRUE(layer_.monitor(h, 1, &set));
    ASSERT_TRUE(layer_.monitor(h, 0, &value));
    EXPECT_EQ(value, set);
    EXPECT_FALSE(layer_.unitEnable(h, kUnitKindCapture, 0, 7, &value)) << "no such unit";
    layer_.close(h);
}

TEST_F(ZeltoTest, RecordLevelFollowsTheCardsCaptureVolume) {
    void* h = OpenKaraokeDevice();
    ASSERT_NE(h, nullptr);
    float before = 0.0f;
    if (!layer_.volume(h, 0, &before)) {
        layer_.close(h);
        GTEST_SKIP() << "no card with a capture volume here";
    }
    // The target always differs from the starting level by at least 0.25: a level above 0.5 goes
    // to 0.25 and any other to 0.75, well beyond the 0.05 tolerance.
    float target = before > 0.5f ? 0.25f : 0.75f;
    ASSERT_TRUE(layer_.volume(h, 1, &target));
    float after = 0.0f;
    ASSERT_TRUE(layer_.volume(h, 0, &after));
    EXPECT_NEAR(after, target, 0.05f);
    // The starting level is put back, so the card is left as found.
    layer_.volume(h, 1, &before);
    layer_.close(h);
}

TEST_F(ZeltoTest, DriverObjectsAreCountedAndRegisterThePanel) {
    void* raw = nullptr;
    const Guid other = {1, 2, 3, {4}};
    // An unknown class id is refused with kNoClass.
    EXPECT_EQ(layer_.create(&other, &kDriverInterface, &raw), kNoClass);
    ASSERT_EQ(layer_.create(&kDriverClass, &kDriverInterface, &raw), kOk);
    auto* driver = static_cast<IKaraokeDriver*>(raw);
    IKaraokeDevice* device = nullptr;
    ASSERT_EQ(driver->GetDevice(0, &device), kOk);
    void* s = nullptr;
    ASSERT_EQ(device->QueryInterface(kDeviceSettingsInterface, &s), kOk);
    auto* settings = static_cast<IDeviceSettings*>(s);
    void* k = nullptr;
    ASSERT_EQ(settings->QueryInterface(kKaraokeInterface, &k), kOk);
    auto* karaoke = static_cast<IKaraokeSettings*>(k);
    void* none = nullptr;
    // The device does not answer for the driver interface.
    EXPECT_EQ(device->QueryInterface(kDriverInterface, &none), kNoInterface);
    // Four interface pointers are held here, yet only 2 objects are counted; releasing all four
    // brings the count to 0.
    EXPECT_EQ(layer_.liveObjects(), 2);

    int v = -1;
    ASSERT_EQ(karaoke->GetKaraokeState(&v), kOk);
    EXPECT_EQ(v, 1) << "a fresh card has its effect on";
    ASSERT_EQ(karaoke->SetKaraokeState(0), kOk);
    ASSERT_EQ(karaoke->GetKaraokeState(&v), kOk);
    EXPECT_EQ(v, 0);
    char version[kVersionBufferSize];
    ASSERT_EQ(device->GetDriverVersion(version), kOk);
    EXPECT_STREQ(version, "1.0.0.2180");

    karaoke->Release();
    settings->Release();
    device->Release();
    driver->Release();
    EXPECT_EQ(layer_.liveObjects(), 0);

    // Creating the driver object wrote the panel's version into the registry store at its default
    // path.
    platform::RegistryStore store(platform::RegistryStore::DefaultPath());
    EXPECT_EQ(store.ReadString(kPanelKey, kPanelValue), std::optional<std::wstring>(L"1.0.0.12"));
}

}  // namespace
