#pragma once

// The files of a field beside the tables (its picture, its movie, its frames): the study says
// when there is something to write, whoever plays the study says where and how.

#include "simulation/picture.h"
#include "simulation/state.h"
#include "study/sweep.h"

#include <cstdint>
#include <string>

namespace kristall::study {

// One object serves one thread, for one field at a time: beginField, any number of addFrame
// calls, then endField or abandonField. Each call that can fail returns why, or an empty text;
// after a failure the field is abandoned.
class FieldFiles {
public:
    virtual ~FieldFiles() = default;

    // Whether addFrame wants the frames of a run at all.
    virtual bool wantsFrames() const = 0;
    // Whether addFrame needs to know exactly which pixels each step painted (Picture::painted);
    // noting them costs the run a little, so only a reader that needs them asks.
    virtual bool wantsPaintedPixels() const { return false; }

    [[nodiscard]] virtual std::string beginField(const Field& field) = 0;
    // The picture after step (0: the run start) of run. The picture's record of what changed
    // since the previous frame is the receiver's to take.
    [[nodiscard]] virtual std::string addFrame(Picture& picture, std::int32_t run,
                                               std::int32_t step) = 0;
    // The field's runs are over; picture and state are the last run's.
    [[nodiscard]] virtual std::string endField(const Picture& picture,
                                               const SimulationState& state) = 0;
    // The field is given up: nothing of it replaces an existing file.
    virtual void abandonField() = 0;

protected:
    FieldFiles() = default;
    FieldFiles(const FieldFiles&) = default;
    FieldFiles& operator=(const FieldFiles&) = default;
};

} // namespace kristall::study
