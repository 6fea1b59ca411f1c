#pragma once

// The voucher option chosen on the voucher screens, which give it its fields.
struct MZVoucherOptionModel {};
