#pragma once
// Reads the arguments of a subcommand: "--name value" options, bare
// "--flag" switches and a few plain arguments (file names).
#include <cstddef>
#include <map>
#include <ostream>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace cli {

class ArgumentReader {
  public:
    // Only the listed option names are accepted; each takes one value.
    // flags: names that take no value. positionals: how many plain
    // arguments may be given (more are an error).
    ArgumentReader(std::span<const std::string> args, std::set<std::string> known,
                   std::set<std::string> flags = {}, std::size_t positionals = 0);

    // False (with Error()) for an unknown option, a missing value or a
    // stray argument.
    bool Ok() const { return error_.empty(); }
    const std::string& Error() const { return error_; }
    // The value, or fallback when the option was not given.
    std::string Get(const std::string& name, const std::string& fallback = {}) const;
    bool Has(const std::string& name) const { return values_.count(name) != 0; }
    // Whether a flag was given.
    bool Flag(const std::string& name) const { return flags_.count(name) != 0; }
    // The plain arguments, in order.
    const std::vector<std::string>& Positionals() const { return positionals_; }

  private:
    std::map<std::string, std::string> values_;
    std::set<std::string> flags_;
    std::vector<std::string> positionals_;
    std::string error_;
};

}  // namespace cli
