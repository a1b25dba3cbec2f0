#include "engine/move_order.h"

// Built at start-up from the weight tables, which are complete before any code runs.
const TWeightOrder<Geometry8> WeightOrder8;
const TWeightOrder<Geometry10> WeightOrder10;
