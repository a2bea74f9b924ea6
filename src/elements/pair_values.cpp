/*
 * Copies each block's fields into a PairValues array at the slots index_of gives their operators,
 * so pair_values can fill one array from any arithmetic. Slots of other operators keep their
 * values.
 */
#include "elements/pair_values.hpp"

namespace spme {

void place(PairValues& values, const QuadrupoleElements& q) {
  values[index_of(BatchOperator::y0)] = q.y0;
  values[index_of(BatchOperator::y1)] = q.y1;
  values[index_of(BatchOperator::y3)] = q.y3;
  values[index_of(BatchOperator::y2)] = q.y2;
  values[index_of(BatchOperator::y4)] = q.y4;
}

void place(PairValues& values, const AngularSpinElements& a) {
  values[index_of(BatchOperator::jx)] = a.jx;
  values[index_of(BatchOperator::jy)] = a.jy;
  values[index_of(BatchOperator::sx)] = a.sx;
  values[index_of(BatchOperator::sy)] = a.sy;
  values[index_of(BatchOperator::sz)] = a.sz;
}

}  // namespace spme
