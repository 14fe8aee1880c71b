#pragma once
// The trips a transport invoice stands for on a travel form. An invoice filed as 异地交通费 carries
// its trips; one that carries none (a ticket typed in by hand, or given the fee type after its
// capture) still is a trip: the one its own face names, so its money never drops out of the bill.

#include "foundation/InvoiceInfo.h"

#include <vector>

// The trip the ticket's face names: its stations, its day as leave and arrive date, its vehicle
// by its kind ("火车", "飞机", "汽车", "出租车"; empty for any other), one invoice and the money
// it adds to its bill. Stations the face lacks stay empty.
TravelAllopatry TripOfTicket(const InvoiceInfo& invoice);

// The invoice's own trips, or the one its face names when it carries none.
std::vector<TravelAllopatry> TripsOfInvoice(const InvoiceInfo& invoice);

// The time of day the ticket's face gives for its departure ("08:15"); empty without one.
QString DepartureTimeOf(const InvoiceInfo& invoice);
