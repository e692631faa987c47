// A Status's failure, held apart from the Status itself (platform/system.h).
#include "platform/system.h"

namespace sys {

namespace {
const std::wstring noText;
}

Status::Status(const Status& other)
    : failure_(other.failure_ ? new Failure(*other.failure_) : nullptr) {}

Status& Status::operator=(const Status& other) {
    if (this != &other) *this = Status(other);
    return *this;
}

const std::wstring& Status::description() const {
    return failure_ ? failure_->description : noText;
}

const std::wstring& Status::cause() const {
    return failure_ ? failure_->cause : noText;
}

Status Status::failure(int32_t number, text::Part description, text::Part cause) {
    Status failed;
    if (number != 0)
        failed.failure_ = new Failure{number, text::wide(description), text::wide(cause)};
    return failed;
}

void Status::release(Failure* failure) {
    delete failure;
}

}  // namespace sys
