// The two records that cross the program's boundaries: the raw scan record
// the collector prints, and the Payload written into the results link.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scan/payload/health_figures.h"

namespace velmora {

// ---- Raw scan record -------------------------------------------------------

// A list-valued member kept as its raw JSON text (empty when the key was
// missing). It views the raw input bytes and lives only as long as they do.
// Its entries are read tolerantly by list<T> (list.h). Only the record
// reader makes non-empty ones, so the text is always checked JSON.
class ListValue {
public:
    ListValue() = default;
    std::string_view json() const { return json_; }

private:
    friend struct RawDecoder;
    explicit ListValue(std::string_view checkedJson) : json_(checkedJson) {}
    std::string_view json_;
};

struct rawSys {
    std::string Mfr, Model, Family;
    double PCType = 0;
    ListValue Chassis;  // floating numbers
};

struct rawOS {
    std::string Name, Ver, Build, Disp;
    double UBR = 0;
    std::string Arch;
};

struct rawCPU {
    std::string Name;
    double Cores = 0, Threads = 0, MHz = 0;
};

struct rawRAM {
    double GB = 0, Slots = 0;
    ListValue Sticks;  // rawStick
};

struct rawStick {
    double GB = 0, MHz = 0;
    std::string Type, Mfr;
};

struct rawGPU {
    std::string Name;
    double VRAM = 0;
};

struct rawDisk {
    std::string Model, Media, Bus;
    double GB = 0;
    std::string Health, Num;
};

struct rawVol {
    std::string L;
    double GB = 0, Free = 0;
    bool Sys = false;
    double DT = 0;
    bool POK = false;
    std::string DN, DBus;
};

struct rawBat {
    double Design = 0, Full = 0, Cycles = 0;
};

// The members come from health_figures.h.
#define VELMORA_RAW_FIGURE(name, key, rule) std::optional<double> name;
#define VELMORA_RAW_FLAG(name, key) std::optional<bool> name;
struct rawM {
    VELMORA_HEALTH_MEMBERS(VELMORA_RAW_FIGURE, VELMORA_RAW_FLAG)
};
#undef VELMORA_RAW_FIGURE
#undef VELMORA_RAW_FLAG

struct rawHW {
    std::string U, G;
};

struct rawScan {
    velmora::rawSys Sys;
    velmora::rawOS OS;
    ListValue CPU;  // rawCPU
    velmora::rawRAM RAM;
    ListValue GPU;    // rawGPU
    ListValue Disks;  // rawDisk
    ListValue Vols;   // rawVol
    std::optional<velmora::rawBat> Bat;
    std::optional<bool> SB;
    std::optional<std::string> TPM;
    std::optional<double> Up;
    std::optional<velmora::rawM> M;
    std::optional<velmora::rawHW> HW;
};

// ---- Payload ---------------------------------------------------------------
// Members in the order they are written; payload_members.h gives each one
// its key, the rule its value keeps and when it is written.

struct Sys {
    std::string Mfr, Model, Fam, Type;
};

struct OS {
    std::string Name, Ver, Build, Disp, Arch;
};

struct CPU {
    std::string Name;
    int Cores = 0, Threads = 0, MHz = 0, N = 0;
};

struct Stick {
    double GB = 0;
    int MHz = 0;
    std::string Type, Mfr;
};

struct RAM {
    double GB = 0;
    int Slots = 0;
    std::vector<Stick> Sticks;
};

struct GPU {
    std::string Name;
    double VRAM = 0;
};

struct Disk {
    std::string Model, Kind, Bus;
    double GB = 0;
    std::string Health;
};

struct Vol {
    std::string L;
    double GB = 0, Free = 0;
    bool Sys = false;
    std::string Kind, Bus, Loc;
    int D = 0;
};

struct Bat {
    int Design = 0, Full = 0, Cycles = 0;
};

// The members come from health_figures.h: figures rounded to whole numbers,
// flags as read.
#define VELMORA_FIGURE(name, key, rule) std::optional<int> name;
#define VELMORA_FLAG(name, key) std::optional<bool> name;
struct M {
    VELMORA_HEALTH_MEMBERS(VELMORA_FIGURE, VELMORA_FLAG)
};
#undef VELMORA_FIGURE
#undef VELMORA_FLAG

struct Payload {
    int V = 1;
    std::string Code;
    std::string T;
    velmora::Sys Sys;
    velmora::OS OS;
    velmora::CPU CPU;
    velmora::RAM RAM;
    std::vector<velmora::GPU> GPU;
    std::vector<Disk> Disks;
    std::vector<Vol> Vols;
    std::optional<velmora::Bat> Bat;
    std::optional<bool> SB;
    std::string TPM;
    std::optional<double> Up;
    std::optional<velmora::M> M;
    std::string CID;
};

}  // namespace velmora
