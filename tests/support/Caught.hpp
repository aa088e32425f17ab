// The message of the exception of type E that f throws, or "no failure".
#pragma once

#include <functional>
#include <string>

namespace testsupport {

template <class E>
std::string messageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const E& e) {
        return e.what();
    }
    return "no failure";
}

}  // namespace testsupport
