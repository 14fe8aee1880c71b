#pragma once
// The bill as the service prints it: page 1 the bill table (报销单表), the pages after it the
// detail table (报销明细表) of its invoices, drawn with libharu in its built-in Chinese font.

#include "standin/model/ServiceModel.h"

#include <string>

namespace standin {

// The PDF file's bytes; empty when libharu fails. bill carries the count and total to print.
std::string BillTablesPdf(const model::ModelData& data, const model::Bill& bill);

}  // namespace standin
