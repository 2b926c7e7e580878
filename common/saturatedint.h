#pragma once

// `value` truncated toward zero and held to int's range; NaN gives 0. For numbers computed
// from file data, whose plain conversion to int is undefined once they leave that range.
namespace orvane {

int saturatedInt(double value);

} // namespace orvane
