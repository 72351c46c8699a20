// A quotation-like sample document: a six-column position table with
// per-row widths, protection, shading, line objects, fields, headers,
// footers and data streams. Used by tests and the benchmark.
#pragma once

#include "platform/doc/model.h"

namespace doc {

Document makePositionDocument(int rows);

}  // namespace doc
