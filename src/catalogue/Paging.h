#pragma once
// The pages of a list the catalogue client hands out.
#include <cstddef>
#include <vector>

namespace catalogue {

// Pages the list: page counted from 1; 0 for page or size means all (and
// leaves lastPage as it is).
template <typename T>
std::vector<T> Page(const std::vector<T>& all, int page, int size, bool& lastPage) {
    if (page == 0 || size == 0) {
        return all;
    }
    const std::size_t first = static_cast<std::size_t>(size) * static_cast<std::size_t>(page - 1);
    if (page < 0 || size < 0 || first >= all.size()) {
        lastPage = true;
        return {};
    }
    if (static_cast<std::size_t>(size) < all.size() - first) {
        lastPage = false;
        return std::vector<T>(all.begin() + static_cast<std::ptrdiff_t>(first),
                              all.begin() + static_cast<std::ptrdiff_t>(first + size));
    }
    lastPage = true;
    return std::vector<T>(all.begin() + static_cast<std::ptrdiff_t>(first), all.end());
}

}  // namespace catalogue
