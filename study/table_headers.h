#pragma once

// The first line of each table: the names of its columns.

#include "study/field_text.h"

#include <string>

namespace kristall::study {

inline std::string tableHeader(Channel channel) {
    switch (channel) {
    case RUNS_TABLE:
        return "speed,crystals,pause,seed,run,steps,seeded,cells,finished,mean_area,avrami_n,"
               "avrami_k\n";
    case STEPS_TABLE:
        return "speed,crystals,pause,seed,run,step,cells,seeded,front\n";
    case CRYSTALS_TABLE:
        return "speed,crystals,pause,seed,run,crystal,grey,up,right,down,left,x,y,step,area,"
               "min_x,min_y,max_x,max_y\n";
    default:
        return {};
    }
}

} // namespace kristall::study
