#pragma once
// Proof that code fit for a real-time thread allocates nothing and touches
// no file. A test program that links the probe has every operator new and
// every stdio file call (fopen, fread, fwrite, fflush, fclose) counted; a
// probe counts those of its own thread while it lives.
namespace testing_support {

class RealTimeProbe {
  public:
    RealTimeProbe();  // from zero
    ~RealTimeProbe();
    RealTimeProbe(const RealTimeProbe&) = delete;
    RealTimeProbe& operator=(const RealTimeProbe&) = delete;

    long Allocations() const;
    long FileCalls() const;
};

}  // namespace testing_support
