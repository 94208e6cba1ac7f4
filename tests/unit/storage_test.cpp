#include "scan/payload/storage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "scan/payload/seek_penalty.h"
#include "tests/unit/fake_seek_penalty.h"

namespace velmora {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The year of the check; no drive or volume member follows it.
constexpr int kYear = 2025;

TEST(DiskKindTest, MediaDecidesThenNvmeBus) {
    struct Case {
        const char* media;
        const char* bus;
        const char* expected;
    };
    const Case cases[] = {
        {"SSD", "", "SSD"},       {"ssd", "", "SSD"},
        {"Ssd", "SATA", "SSD"},   {"4", "", "SSD"},
        {"hdd", "", "HDD"},       {"HDD", "SATA", "HDD"},
        {"3", "", "HDD"},         {" SSD", "", "Unknown"},
        {"SSD ", "", "Unknown"},  {"", "NVMe", "SSD"},
        {"", "nvme", "SSD"},      {"", "17", "SSD"},
        {"0", "17", "SSD"},       {"Unspecified", "NVMe", "SSD"},
        {"HDD", "NVMe", "HDD"},   {"", " NVMe", "Unknown"},
        {"", "SCSI", "Unknown"},  {"", "", "Unknown"},
        {"5", "11", "Unknown"},   {"SSD\xff", "", "Unknown"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(diskKind(c.media, c.bus), c.expected)
            << "media '" << c.media << "' bus '" << c.bus << "'";
    }
}

TEST(BusNameTest, ShortNamesCodesAndFreeText) {
    struct Case {
        std::string bus;
        const char* expected;
    };
    const Case cases[] = {
        {" ide ", "ATA"},
        {"IDE", "ATA"},
        {"scsi", ""},
        {" SCSI\t", ""},
        {"HDC", ""},
        {"17", "NVMe"},
        {" 17", "17"},
        {"11", "SATA"},
        {"7", "USB"},
        {"8", "RAID"},
        {"10", "SAS"},
        {"3", "ATA"},
        {"12", "SD"},
        {"13", "MMC"},
        {"14", "Virtual"},
        {"15", "Virtual"},
        {"16", "16"},
        {"File Backed Virtual", "Virtual"},
        {"file backed virtual", "file backed "},
        {"Storage Spaces", "Spaces"},
        {"NVMe", "NVMe"},
        {"SATA", "SATA"},
        {" USB ", "USB"},
        {"Unknown", ""},
        {"", ""},
        {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKL"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(busName(c.bus), c.expected) << "bus '" << c.bus << "'";
    }
}

// ---- Drive step --------------------------------------------------------------

rawDisk drive(std::string media, std::string bus, std::string num,
              double gb = 0) {
    rawDisk d;
    d.Media = std::move(media);
    d.Bus = std::move(bus);
    d.Num = std::move(num);
    d.GB = gb;
    return d;
}

TEST(AddDrivesTest, ConvertsEachDrive) {
    rawDisk raw = drive("4", "17", "0", 476.94);
    raw.Model = "  Samsung SSD 970 EVO Plus 500GB (TM) ";
    raw.Health = "Healthy";
    Payload p;
    DiskIndex index;
    addDrives(p, {raw}, index, kYear);
    ASSERT_EQ(p.Disks.size(), 1u);
    EXPECT_EQ(p.Disks[0].Model, "Samsung SSD 970 EVO Plus 500GB");
    EXPECT_EQ(p.Disks[0].Kind, "SSD");
    EXPECT_EQ(p.Disks[0].Bus, "NVMe");
    EXPECT_EQ(p.Disks[0].GB, 477);
    EXPECT_EQ(p.Disks[0].Health, "Healthy");
    EXPECT_EQ(index.at("0"), 1);
}

TEST(AddDrivesTest, CutsModelAndHealthTexts) {
    rawDisk raw;
    raw.Model = std::string(60, 'M');
    raw.Health = "Warning: Lost Communication";
    Payload p;
    DiskIndex index;
    addDrives(p, {raw}, index, kYear);
    ASSERT_EQ(p.Disks.size(), 1u);
    EXPECT_EQ(p.Disks[0].Model, std::string(50, 'M'));
    EXPECT_EQ(p.Disks[0].Health, "Warning: Los");
    EXPECT_EQ(p.Disks[0].Kind, "Unknown");
    EXPECT_TRUE(index.empty());  // no number, no index entry
}

TEST(AddDrivesTest, RoundsSizeToWholeGigabytesHalfAwayFromZero) {
    struct Case {
        double raw;
        double expected;
    };
    const Case cases[] = {{476.94, 477}, {2.5, 3}, {0.4, 0},   {1.5, 2},
                          {0.5, 1},     {-2.5, -3}, {1863.01, 1863}};
    for (const auto& c : cases) {
        Payload p;
        DiskIndex index;
        addDrives(p, {drive("HDD", "SATA", "0", c.raw)}, index, kYear);
        ASSERT_EQ(p.Disks.size(), 1u);
        EXPECT_EQ(p.Disks[0].GB, c.expected) << c.raw;
    }
    Payload p;
    DiskIndex index;
    addDrives(p, {drive("HDD", "SATA", "0", kNaN)}, index, kYear);
    EXPECT_TRUE(std::isnan(p.Disks[0].GB));  // left for the writer to refuse
}

TEST(AddDrivesTest, KeepsTheFirstEightDrives) {
    std::vector<rawDisk> raw;
    for (int i = 0; i < 9; ++i) raw.push_back(drive("SSD", "", std::to_string(i)));
    Payload p;
    DiskIndex index;
    addDrives(p, raw, index, kYear);
    EXPECT_EQ(p.Disks.size(), 8u);
    EXPECT_EQ(index.at("7"), 8);
    EXPECT_EQ(index.count("8"), 0u);
}

TEST(AddDrivesTest, IndexUsesTrimmedNumberAndLaterDriveWins) {
    Payload p;
    DiskIndex index;
    addDrives(p,
              {drive("SSD", "", " 0 "), drive("HDD", "", "1"),
               drive("", "", ""), drive("HDD", "", "0")},
              index, kYear);
    ASSERT_EQ(p.Disks.size(), 4u);  // empty drive kept too
    EXPECT_EQ(index.size(), 2u);
    EXPECT_EQ(index.at("0"), 4);
    EXPECT_EQ(index.at("1"), 2);
}

// ---- Seek-penalty probe ------------------------------------------------------

class SeekPenaltyProbeTest : public ::testing::Test {
protected:
    void SetUp() override { probe = FakeSeekPenalty::answering({}); }
    SeekPenaltyFn probe = nullptr;
    std::vector<std::string>& calls = FakeSeekPenalty::asked;
    SeekPenaltyAnswer& answer = FakeSeekPenalty::answer;

    Disk classify(const rawDisk& raw) const {
        Payload p;
        DiskIndex index;
        addDrives(p, {raw}, index, kYear, probe);
        return p.Disks.at(0);
    }
};

TEST_F(SeekPenaltyProbeTest, AnswerDecidesUnknownDrives) {
    struct Case {
        SeekPenaltyAnswer answer;
        const char* expected;
    };
    const Case cases[] = {
        {{true, true}, "HDD"},
        {{false, true}, "SSD"},
        {{false, false}, "Unknown"},
        {{true, false}, "Unknown"},
    };
    for (const auto& c : cases) {
        calls.clear();
        answer = c.answer;
        EXPECT_EQ(classify(drive("", "SCSI", " 1 ")).Kind, c.expected);
        EXPECT_EQ(calls, std::vector<std::string>{"1"});
    }
}

TEST_F(SeekPenaltyProbeTest, CalledOnlyWithPlainAsciiDigits) {
    const std::string numbers[] = {"",       "   ",      "A",
                                   "1a",     "-1",       "1 2",
                                   "\xd9\xa1" /* Arabic-Indic one */,
                                   "\xef\xbc\x91" /* fullwidth one */};
    for (const auto& n : numbers) {
        answer = {true, true};
        EXPECT_EQ(classify(drive("", "", n)).Kind, "Unknown") << n;
    }
    EXPECT_TRUE(calls.empty());
}

TEST_F(SeekPenaltyProbeTest, NotCalledWhenCollectorKnewTheKind) {
    answer = {true, true};
    EXPECT_EQ(classify(drive("SSD", "", "0")).Kind, "SSD");
    EXPECT_EQ(classify(drive("3", "", "1")).Kind, "HDD");
    EXPECT_EQ(classify(drive("", "NVMe", "2")).Kind, "SSD");
    EXPECT_TRUE(calls.empty());
}

TEST_F(SeekPenaltyProbeTest, AtMostOncePerDriveInListOrder) {
    answer = {false, true};
    std::vector<rawDisk> raw;
    for (int i = 0; i < 9; ++i) raw.push_back(drive("", "SATA", std::to_string(i + 10)));
    raw[3].Media = "HDD";
    Payload p;
    DiskIndex index;
    addDrives(p, raw, index, kYear, probe);
    EXPECT_EQ(calls, (std::vector<std::string>{"10", "11", "12", "14", "15", "16", "17"}));
    EXPECT_EQ(p.Disks[3].Kind, "HDD");
    EXPECT_EQ(p.Disks[7].Kind, "SSD");
}

TEST(SeekPenaltyAbsentTest, UnknownDrivesStayUnknown) {
    Payload p;
    DiskIndex index;
    addDrives(p, {drive("", "SCSI", "0")}, index, kYear, nullptr);
    EXPECT_EQ(p.Disks.at(0).Kind, "Unknown");
}

// ---- Volume step -------------------------------------------------------------

rawVol letter(std::string l) {
    rawVol v;
    v.L = std::move(l);
    return v;
}

TEST(AddVolumesTest, AcceptsOnlyALetterAndColon) {
    struct Case {
        const char* raw;
        const char* expected;  // nullptr: rejected
    };
    const Case cases[] = {
        {"C:", "C:"},    {" C: ", "C:"}, {"c:", "c:"},    {"\tD:\n", "D:"},
        {"1:", "1:"},    {"C:\\", nullptr}, {"C", nullptr}, {"CD", nullptr},
        {"", nullptr},   {":", nullptr},  {"C :", nullptr}, {"\xc3\xa9:", nullptr},
    };
    for (const auto& c : cases) {
        Payload p;
        addVolumes(p, {letter(c.raw)}, {}, kYear);
        if (c.expected == nullptr) {
            EXPECT_TRUE(p.Vols.empty()) << "'" << c.raw << "'";
        } else {
            ASSERT_EQ(p.Vols.size(), 1u) << "'" << c.raw << "'";
            EXPECT_EQ(p.Vols[0].L, c.expected);
        }
    }
}

TEST(AddVolumesTest, RejectedEntriesCountTowardTheTwelve) {
    std::vector<rawVol> raw;
    raw.push_back(letter("bad"));
    for (char c = 'D'; c < 'D' + 12; ++c) raw.push_back(letter(std::string(1, c) + ":"));
    ASSERT_EQ(raw.size(), 13u);
    Payload p;
    addVolumes(p, raw, {}, kYear);
    ASSERT_EQ(p.Vols.size(), 11u);
    EXPECT_EQ(p.Vols.front().L, "D:");
    EXPECT_EQ(p.Vols.back().L, "N:");
}

TEST(AddVolumesTest, SizesToOneDecimalAndSysCopied) {
    rawVol raw = letter("C:");
    raw.GB = 476.94;
    raw.Free = 12.345;
    raw.Sys = true;
    Payload p;
    addVolumes(p, {raw}, {}, kYear);
    ASSERT_EQ(p.Vols.size(), 1u);
    EXPECT_EQ(p.Vols[0].GB, 476.9);
    EXPECT_EQ(p.Vols[0].Free, 12.3);
    EXPECT_TRUE(p.Vols[0].Sys);
}

// ---- Placement ---------------------------------------------------------------

struct PlacementCase {
    const char* name;
    double dt;
    const char* dn;
    const char* dbus;
    bool pok;
    // expected
    int d;
    const char* kind;
    const char* bus;
    const char* loc;
};

// Drives as the drive step leaves them: "0" NVMe SSD, "1" with an empty bus,
// "2" a SATA HDD; "9" maps past the end of the list.
TEST(VolInfoTest, LinksDriveAndPlacesVolume) {
    const std::vector<Disk> disks = {
        {"", "SSD", "NVMe", 477, ""},
        {"", "Unknown", "", 15, ""},
        {"", "HDD", "SATA", 932, ""},
    };
    const DiskIndex index = {{"0", 1}, {"1", 2}, {"2", 3}, {"9", 4}, {"x", 0}};
    const PlacementCase cases[] = {
        {"internal nvme", 3, "0", "NVMe", true, 1, "SSD", "NVMe", "int"},
        {"number trimmed", 3, " 2 ", "", true, 3, "HDD", "SATA", "int"},
        {"usb bus, drive bus empty", 3, "1", "USB", true, 2, "Unknown", "USB",
         "ext"},
        {"drive bus kept, dbus ignored", 3, "2", "RAID", true, 3, "HDD", "SATA",
         "int"},
        {"drive bus empty, dbus still ignored", 3, "1", "SATA", true, 2,
         "Unknown", "", "int"},
        {"network", 4, "", "USB", false, 0, "", "", "net"},
        {"network wins over virtual", 4, "0", "File Backed Virtual", true, 1,
         "SSD", "NVMe", "net"},
        {"removable, no drive", 2, "", "", false, 0, "", "USB", "ext"},
        {"removable keeps drive bus", 2, "2", "", true, 3, "HDD", "SATA", "ext"},
        {"file backed virtual", 3, "0", "File Backed Virtual", true, 1, "SSD",
         "Virtual", "virt"},
        {"virtual code 15", 3, "", " 15 ", true, 0, "", "Virtual", "virt"},
        {"virtual code 14", 3, "2", "14", true, 3, "HDD", "Virtual", "virt"},
        {"virtual in any case", 3, "", "Msft VIRTUAL Disk", false, 0, "",
         "Virtual", "virt"},
        {"virtual before removable", 2, "", "virtual", false, 0, "", "Virtual",
         "virt"},
        {"sd card", 3, "7", "SD", true, 0, "", "SD", "ext"},
        {"code 7, unlisted drive", 3, "7", "7", true, 0, "", "USB", "ext"},
        {"1394", 3, "7", "1394", true, 0, "", "1394", "ext"},
        {"code 4 bus", 3, "7", "4", true, 0, "", "4", "ext"},
        {"mmc without drive number", 3, "", "MMC", true, 0, "", "USB", "ext"},
        {"unlisted drive, own bus", 3, "5", "SATA", true, 0, "", "SATA", "int"},
        {"unlisted drive, scsi bus", 3, "5", "SCSI", true, 0, "", "", "int"},
        {"index past the list", 3, "9", "SATA", true, 0, "", "SATA", "int"},
        {"index position zero", 3, "x", "", true, 0, "", "", "int"},
        {"fixed, no drive, mapping worked", 3, "", "", true, 0, "", "", "virt"},
        {"fixed, no drive, bus ignored", 3, "", "SATA", true, 0, "", "", "virt"},
        {"fixed, no drive, no mapping", 3, "", "", false, 0, "", "", ""},
        {"dt fraction dropped", 3.9, "", "", true, 0, "", "", "virt"},
        {"dt 4.5 is network", 4.5, "", "", true, 0, "", "", "net"},
        {"dt 2.99 is removable", 2.99, "", "", true, 0, "", "USB", "ext"},
        {"dt 1.99 matches nothing", 1.99, "", "", true, 0, "", "", ""},
        {"dt NaN", kNaN, "", "", true, 0, "", "", ""},
        {"dt huge", 4e10, "", "", true, 0, "", "", ""},
        {"dt -inf", -std::numeric_limits<double>::infinity(), "", "", true, 0,
         "", "", ""},
        {"cdrom", 5, "", "", true, 0, "", "", ""},
    };
    for (const auto& c : cases) {
        rawVol raw;
        raw.L = "C:";
        raw.DT = c.dt;
        raw.DN = c.dn;
        raw.DBus = c.dbus;
        raw.POK = c.pok;
        Vol in;
        in.L = "C:";
        in.GB = 100;
        in.Free = 50;
        in.Sys = true;
        const Vol v = volInfo(in, raw, disks, index);
        EXPECT_EQ(v.D, c.d) << c.name;
        EXPECT_EQ(v.Kind, c.kind) << c.name;
        EXPECT_EQ(v.Bus, c.bus) << c.name;
        EXPECT_EQ(v.Loc, c.loc) << c.name;
        EXPECT_EQ(v.L, "C:") << c.name;
        EXPECT_EQ(v.GB, 100) << c.name;
        EXPECT_EQ(v.Free, 50) << c.name;
        EXPECT_TRUE(v.Sys) << c.name;
    }
}

TEST(StorageStepsTest, VolumeOnTheNinthDriveHasNoLink) {
    std::vector<rawDisk> raw;
    for (int i = 0; i < 9; ++i) raw.push_back(drive("SSD", "NVMe", std::to_string(i)));
    rawVol vol = letter("E:");
    vol.DT = 3;
    vol.DN = "8";
    vol.DBus = "SATA";
    vol.POK = true;

    Payload p;
    DiskIndex index;
    addDrives(p, raw, index, kYear);
    addVolumes(p, {vol}, index, kYear);
    ASSERT_EQ(p.Vols.size(), 1u);
    EXPECT_EQ(p.Vols[0].D, 0);
    EXPECT_EQ(p.Vols[0].Kind, "");
    EXPECT_EQ(p.Vols[0].Bus, "SATA");
    EXPECT_EQ(p.Vols[0].Loc, "int");
}

TEST(StorageStepsTest, VolumeFollowsTheLaterDriveWithTheSameNumber) {
    Payload p;
    DiskIndex index;
    addDrives(p, {drive("SSD", "NVMe", "0"), drive("HDD", "11", "0")}, index, kYear);
    rawVol vol = letter("C:");
    vol.DT = 3;
    vol.DN = "0";
    addVolumes(p, {vol}, index, kYear);
    ASSERT_EQ(p.Disks.size(), 2u);
    ASSERT_EQ(p.Vols.size(), 1u);
    EXPECT_EQ(p.Vols[0].D, 2);
    EXPECT_EQ(p.Vols[0].Kind, "HDD");
    EXPECT_EQ(p.Vols[0].Bus, "SATA");
}

}  // namespace
}  // namespace velmora
