/// Starting GDAL, catching its messages, and quoting for its SQL.
#pragma once

#include <string>
#include <string_view>

namespace oxar::suite {

/// Registers the drivers, once. Call it before opening anything with GDAL.
void StartGdal();

/// While it lives, GDAL's messages on this thread stay off the terminal, and the first failure is kept.
class GdalMessages {
public:
    GdalMessages();
    ~GdalMessages();
    GdalMessages(const GdalMessages&) = delete;
    GdalMessages& operator=(const GdalMessages&) = delete;

    bool Failed() const { return !failure_.empty(); }
    const std::string& Failure() const { return failure_; }

    /// `what`, followed by GDAL's reason if it gave one. A full disk is the reason for whatever failed after it.
    std::string Explain(std::string what) const;

private:
    std::string failure_;
};

/// From now on a failure is put down to a full disk only when GDAL says so again.
void ForgetFullDisk();

std::string QuoteIdentifier(std::string_view name);
std::string QuoteText(std::string_view text);

}  // namespace oxar::suite
