#pragma once
// Actions on a node that shows a percentage (the progress timer). The node implements
// PercentageTarget; on any other node these actions do nothing.
#include "engine/actions/ActionInterval.h"

namespace engine {

class PercentageTarget {
public:
    virtual ~PercentageTarget() = default;
    virtual void setPercentage(float percentage) = 0;
    virtual float getPercentage() const = 0;
};

// From the node's percentage when it starts to `percentage`.
class ProgressTo : public ActionInterval {
public:
    static ProgressTo* create(float duration, float percentage);
    ProgressTo* clone() const override;
    ProgressTo* reverse() const override;  // null
    void startWithTarget(Node* target) override;
    void update(float t) override;

    bool init(float duration, float percentage);

private:
    PercentageTarget* _percentageTarget = nullptr;
    float _to = 0;
    float _from = 0;
};

class ProgressFromTo : public ActionInterval {
public:
    static ProgressFromTo* create(float duration, float fromPercentage, float toPercentage);
    ProgressFromTo* clone() const override;
    ProgressFromTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

    bool init(float duration, float fromPercentage, float toPercentage);

private:
    PercentageTarget* _percentageTarget = nullptr;
    float _from = 0;
    float _to = 0;
};

}  // namespace engine
