// The measurement record of the command line: the path being measured and the
// results of its last measurement.
#pragma once

#include "services/NotificationCenter.h"

#include <cstdint>
#include <string>

class CliController {
public:
    const std::string& filePath() const { return filePath_; }
    void setFilePath(const std::string& filePath) { filePath_ = filePath; }
    double il() const { return il_; }
    void setIl(double il) { il_ = il; }
    double lra() const { return lra_; }
    void setLra(double lra) { lra_ = lra; }
    float maxTP() const { return maxTP_; }
    void setMaxTP(float maxTP) { maxTP_ = maxTP; }
    std::int32_t status() const { return status_; }
    void setStatus(std::int32_t status) { status_ = status; }

    // Measures filePath and stores the results; a failed measurement stores
    // NaN in all three.
    void doMeasure();

    // Shows the percentage that a progress notification carries.
    void progressUpdate(const Notification& notification);

private:
    std::string filePath_;
    double il_ = 0.0;
    double lra_ = 0.0;
    float maxTP_ = 0.0f;
    std::int32_t status_ = 0;
};
