/*
 * Parses a subcommand's arguments in one left-to-right pass in the constructor, sorting each word
 * into flags, option values or plain arguments. The first problem stops the pass and leaves its
 * message in error_, which Ok and Error report. Get, Has, Flag and Positionals then read what was
 * collected.
 */
#include "cli/ArgumentReader.h"

namespace cli {

ArgumentReader::ArgumentReader(std::span<const std::string> args, std::set<std::string> known,
                               std::set<std::string> flags, std::size_t positionals) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (flags.count(arg) != 0) {
            flags_.insert(arg);
            continue;
        }
        if (known.count(arg) == 0) {
            // A word starting with '-' is never a plain argument, and once the allowed number of
            // plain arguments is reached, any further plain word is unexpected.
            if (!arg.starts_with("-") && positionals_.size() < positionals) {
                positionals_.push_back(arg);
                continue;
            }
            error_ =
                (arg.starts_with("-") ? "unknown option '" : "unexpected argument '") + arg + "'";
            return;
        }
        if (i + 1 >= args.size()) {
            error_ = "option '" + arg + "' needs a value";
            return;
        }
        // A repeated option keeps its last value; ++i steps past the value it consumed.
        values_[arg] = args[++i];
    }
}

std::string ArgumentReader::Get(const std::string& name, const std::string& fallback) const {
    const auto it = values_.find(name);
    return it == values_.end() ? fallback : it->second;
}

}  // namespace cli
