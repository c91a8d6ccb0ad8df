// QXBase node services: colour and opacity down the subtree, enable and grey, saved properties,
// pressed and disabled images, following, geometry between nodes, cloning, ready-made actions.
#include <algorithm>
#include <vector>

#include "bridge/QXUtilsHelpers.h"
#include "engine/actions/Actions.h"
#include "engine/app/Director.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "engine/scheduler/Scheduler.h"
#include "toolkit/QXActionSetEnabled.h"
#include "toolkit/QXBase.h"
#include "toolkit/QXSpriteShader.h"

using engine::Action;
using engine::FiniteTimeAction;
using engine::Node;
using engine::RefPtr;
using engine::Vec2;

namespace {

// Walks a retained copy of the children: overridden services may change the list.
template <class Fn>
void forEachChild(Node* node, Fn fn) {
    // A child that fn removes is still visited and one that it adds is not, because the list is
    // fixed before the first call.
    std::vector<RefPtr<Node>> children(node->getChildren().begin(), node->getChildren().end());
    for (const RefPtr<Node>& child : children) fn(child.get());
}

// A negative wait becomes 0, so the sequences below can include this step without checking the
// caller's value.
engine::DelayTime* delay(float seconds) { return engine::DelayTime::create(std::max(seconds, 0.0f)); }

Vec2 worldPositionOf(const Node* node) {
    // A node's position is stored in its parent's space, so the parent does the conversion. A node
    // without a parent has its own position taken as the world position.
    const Node* parent = node->getParent();
    return parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

// ---- The grey program. Everything that knows about GL programs is here.

// The grey program's shared state, or the engine's standard sprite program's; null when the
// program cannot be built (no GL context, or a compile failure the engine logged).
engine::GLProgramState* grayProgramState(bool grey) {
    if (grey) return engine::GLProgramState::getOrCreateWithGLProgram(QXSpriteShaderGray::getShader());
    return engine::GLProgramState::getOrCreateWithGLProgramName(
        engine::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
}

// The toolkit node itself takes the program when it draws with one (sprites, skeletons); a
// layer draws nothing of its own, so it is left alone. Of the plain children only engine
// sprites take it.
void applyGrayProgram(Node* node, bool grey) {
    if (!node->getGLProgramState()) return;
    // When no state could be built, the node keeps the program it already has and goes on drawing
    // with it.
    if (engine::GLProgramState* state = grayProgramState(grey)) node->setGLProgramState(state);
}

void applyGrayProgramToPlainChild(Node* child, bool grey) {
    if (dynamic_cast<engine::Sprite*>(child)) applyGrayProgram(child, grey);
}

// ---- Copies of plain children for cloneSubNodes (not recursive): an engine sprite on the same
// texture (and rectangle) with the same blend function, a gradient layer, a colour layer, or a
// nine-slice sprite on the same picture with the same cap insets, size and slicing switch. Other
// plain children are not copied.
Node* copyPlainChild(Node* child) {
    if (auto* sprite = dynamic_cast<engine::Sprite*>(child)) {
        engine::Sprite* copy = engine::Sprite::create();
        if (!copy) return nullptr;
        // The rotated flag goes along with the rectangle, because the two together say how the
        // picture lies in its texture.
        copy->initWithTexture(sprite->getTexture(), sprite->getTextureRect(), sprite->isTextureRectRotated());
        copy->setBlendFunc(sprite->getBlendFunc());
        return copy;
    }
    // Gradients are tested before plain colour layers: a gradient that also passes the LayerColor
    // cast would otherwise be copied as one flat colour.
    if (auto* gradient = dynamic_cast<engine::LayerGradient*>(child)) {
        engine::LayerGradient* copy = engine::LayerGradient::create(
            engine::Color4B(gradient->getStartColor(), gradient->getStartOpacity()),
            engine::Color4B(gradient->getEndColor(), gradient->getEndOpacity()), gradient->getVector());
        if (copy) copy->setContentSize(gradient->getContentSize());
        return copy;
    }
    if (auto* layer = dynamic_cast<engine::LayerColor*>(child)) {
        const engine::Size& size = layer->getContentSize();
        return engine::LayerColor::create(engine::Color4B(layer->getColor(), layer->getOpacity()), size.width,
                                          size.height);
    }
    if (auto* slices = dynamic_cast<engine::Scale9Sprite*>(child)) {
        engine::Scale9Sprite* copy = engine::Scale9Sprite::create();
        if (!copy) return nullptr;
        // With a texture, the cap insets go in together with the picture. Without one there is
        // nothing to slice yet, so only the insets are carried over.
        if (slices->getTexture())
            copy->initWithTexture(slices->getTexture(), slices->getTextureRect(), slices->isTextureRectRotated(),
                                 slices->getCapInsets());
        else
            copy->setCapInsets(slices->getCapInsets());
        copy->setScale9Enabled(slices->isScale9Enabled());
        // The size is set after the picture and the slicing switch, so neither of them can replace
        // the size taken from the source.
        copy->setContentSize(slices->getContentSize());
        return copy;
    }
    return nullptr;
}

// ---- One node's fade for runActionFadeTo: opacity 0..255, or -1 the current one and -2 the
// saved one (255 for plain children), both starting from 0.

Action* fadeNodeTo(Node* node, float duration, int opacity, uint8_t savedOpacity, float delaySeconds, bool show,
                   bool stopFirst) {
    // This stops everything running on the node, not just fades. A move or a delayed callback
    // started earlier ends here too.
    if (stopFirst) node->stopAllActions();
    // The target must be read before the opacity is reset below. For a node at 180, -1 gives
    // target 180, then the reset, then a fade from 0 to 180; in the other order it would fade from
    // 0 to 0. Values from 0 to 255 pass the mask unchanged, while 300 would wrap to 44.
    uint8_t target = opacity == -1   ? node->getOpacity()
                     : opacity == -2 ? savedOpacity
                                     : static_cast<uint8_t>(opacity & 0xff);
    // An explicit target leaves the opacity alone, so that fade starts from whatever the node
    // shows now.
    if (opacity < 0) node->setOpacity(0);
    // When the node must not be shown, a zero delay fills the slot, so the sequence has the same
    // three steps either way. The cast gives both branches of the choice a common type.
    FiniteTimeAction* showStep = show ? static_cast<FiniteTimeAction*>(engine::Show::create()) : delay(0);
    return node->runAction(
        engine::Sequence::create(delay(delaySeconds), showStep, engine::FadeTo::create(duration, target)));
}

}  // namespace

// ---------------------------------------------------------------- colour and opacity

void QXBase::setOpacityAndChildren(uint8_t opacity) {
    Node* node = nodeInstance();
    if (!node) return;
    node->setOpacity(opacity);
    // A cascading node already multiplies its opacity into its children. Setting them as well
    // would apply it twice: 128 on both levels would show as about 64. The walk therefore stops at
    // the first cascading node of each branch.
    if (node->isCascadeOpacityEnabled()) return;
    forEachChild(node, [opacity](Node* child) {
        if (QXBase* base = convertToQXBase(child))
            base->setOpacityAndChildren(opacity);
        else
            child->setOpacity(opacity);
    });
}

void QXBase::setColorAndChildren(const engine::Color3B& color) {
    Node* node = nodeInstance();
    if (!node) return;
    node->setColor(color);
    // Colour follows the same rule as opacity: a cascading node tints its children itself, and a
    // second tint on them would darken the result.
    if (node->isCascadeColorEnabled()) return;
    const engine::Color3B c = color;  // the argument may be a child's own colour
    forEachChild(node, [&c](Node* child) {
        if (QXBase* base = convertToQXBase(child))
            base->setColorAndChildren(c);
        else
            child->setColor(c);
    });
}

// ---------------------------------------------------------------- enable and grey

void QXBase::setEnabled(bool enabled, bool recursive) {
    // The flag belongs to this object and not to the engine node, so it is set even when there is
    // no node. Only the walk over the children needs one.
    _touchSettings.enabled = enabled;
    if (!recursive) return;
    if (Node* node = nodeInstance())
        forEachChild(node, [enabled](Node* child) {
            // Plain children have no enabled flag and are passed over, and the walk does not go
            // below them. A toolkit node under a plain child keeps its state.
            if (QXBase* base = convertToQXBase(child)) base->setEnabled(enabled, true);
        });
}

void QXBase::setGrayEnabled(bool grey, bool recursive) {
    Node* node = nodeInstance();
    if (!node) return;
    // The program is swapped only when this node's own flag changes. The walk below runs
    // regardless, since children may have been added or switched separately since the last call.
    if (grey != _feedback.grayEnabled) {
        _feedback.grayEnabled = grey;
        applyGrayProgram(node, grey);
    }
    if (!recursive) return;
    forEachChild(node, [grey](Node* child) {
        if (QXBase* base = convertToQXBase(child))
            base->setGrayEnabled(grey, true);
        else
            applyGrayProgramToPlainChild(child, grey);
    });
}

// ---------------------------------------------------------------- saved properties

void QXBase::saveCurrentPosition() {
    if (Node* node = nodeInstance()) _saved.position = node->getPosition();
}

// A positive duration starts a move that runs over the coming frames. Zero or less sets the
// position before the call returns.
void QXBase::restoreSavedPosition(float duration) {
    Node* node = nodeInstance();
    if (!node) return;
    if (duration > 0)
        node->runAction(engine::MoveTo::create(duration, _saved.position));
    else
        node->setPosition(_saved.position);
}

void QXBase::restoreSavedPosition(float duration, bool enabledBefore, bool enabledAfter, bool recursive,
                                  float delaySeconds, std::function<void()> callback) {
    Node* node = nodeInstance();
    if (!node) return;
    // The steps run in order: set enabledBefore, wait, move, set enabledAfter, call back. The
    // saved position is read now, so saving a new one during the wait does not change the
    // destination. If the node's actions are stopped midway, enabledBefore stays in force and the
    // callback is not called.
    node->runAction(engine::Sequence::create(
        QXActionSetEnabled::create(enabledBefore, recursive), delay(delaySeconds),
        engine::MoveTo::create(std::max(duration, 0.0f), _saved.position),
        QXActionSetEnabled::create(enabledAfter, recursive), engine::CallFunc::create(std::move(callback))));
}

void QXBase::saveCurrentScale() {
    if (Node* node = nodeInstance()) {
        _saved.scaleX = node->getScaleX();
        _saved.scaleY = node->getScaleY();
    }
}

void QXBase::restoreSavedScale(float duration) {
    Node* node = nodeInstance();
    if (!node) return;
    // Both axes are saved and restored separately, so a node stretched differently in x and y gets
    // its shape back.
    if (duration > 0) {
        node->runAction(engine::ScaleTo::create(duration, _saved.scaleX, _saved.scaleY));
    } else {
        node->setScaleX(_saved.scaleX);
        node->setScaleY(_saved.scaleY);
    }
}

void QXBase::saveCurrentZOrder() {
    if (Node* node = nodeInstance()) _saved.zOrder = node->getLocalZOrder();
}

void QXBase::restoreSavedZOrder() {
    if (Node* node = nodeInstance()) node->setLocalZOrder(_saved.zOrder);
}

void QXBase::saveCurrentGlobalZOrder() {
    // The order is kept as a whole number, so a global order of 1.5 is saved and later restored as
    // 1.
    if (Node* node = nodeInstance()) _saved.globalZOrder = static_cast<int>(node->getGlobalZOrder());
}

void QXBase::restoreSavedGlobalZOrder() {
    if (Node* node = nodeInstance()) node->setGlobalZOrder(static_cast<float>(_saved.globalZOrder));
}

void QXBase::saveCurrentRotation() {
    // The X skew stands for the rotation here, which holds while both skews are equal. Restoring
    // sets a plain rotation.
    if (Node* node = nodeInstance()) _saved.rotation = node->getRotationSkewX();
}

void QXBase::restoreSavedRotation(float duration) {
    Node* node = nodeInstance();
    if (!node) return;
    if (duration > 0)
        node->runAction(engine::RotateTo::create(duration, _saved.rotation));
    else
        node->setRotation(_saved.rotation);
}

void QXBase::saveCurrentVisible() {
    if (Node* node = nodeInstance()) _saved.visible = node->isVisible();
}

void QXBase::restoreSavedVisible() {
    if (Node* node = nodeInstance()) node->setVisible(_saved.visible);
}

void QXBase::saveCurrentOpacity() {
    if (Node* node = nodeInstance()) _saved.opacity = node->getOpacity();
}

void QXBase::restoreSavedOpacity(float duration) {
    Node* node = nodeInstance();
    if (!node) return;
    if (duration > 0)
        node->runAction(engine::FadeTo::create(duration, _saved.opacity));
    else
        node->setOpacity(_saved.opacity);
}

void QXBase::saveCurrentEnabled(bool recursive) {
    // Each object stores its own flag in its own _saved, so one recursive save can remember a mix
    // of enabled and disabled children.
    _saved.enabled = _touchSettings.enabled;
    if (!recursive) return;
    if (Node* node = nodeInstance())
        forEachChild(node, [](Node* child) {
            if (QXBase* base = convertToQXBase(child)) base->saveCurrentEnabled(true);
        });
}

void QXBase::restoreSavedEnabled(bool recursive) {
    // The recursion of setEnabled is switched off on purpose: it would push this node's saved flag
    // onto the whole subtree. The walk below lets each toolkit child restore the flag it saved
    // itself.
    setEnabled(_saved.enabled, false);
    if (!recursive) return;
    if (Node* node = nodeInstance())
        forEachChild(node, [](Node* child) {
            if (QXBase* base = convertToQXBase(child)) base->restoreSavedEnabled(true);
        });
}

void QXBase::setSavedEnabled(bool enabled, bool recursive) {
    _saved.enabled = enabled;
    if (!recursive) return;
    if (Node* node = nodeInstance())
        forEachChild(node, [enabled](Node* child) {
            if (QXBase* base = convertToQXBase(child)) base->setSavedEnabled(enabled, false);
        });
}

void QXBase::saveCurrentProperties() {
    // The node is looked up once (a cross-cast) for all of them: layouts save every node they build.
    if (Node* node = nodeInstance()) {
        _saved.position = node->getPosition();
        _saved.rotation = node->getRotationSkewX();
        _saved.scaleX = node->getScaleX();
        _saved.scaleY = node->getScaleY();
        _saved.zOrder = node->getLocalZOrder();
        _saved.globalZOrder = static_cast<int>(node->getGlobalZOrder());
        _saved.visible = node->isVisible();
        _saved.opacity = node->getOpacity();
    }
    // This stands outside the node check because the enabled flag does not live on the node. It is
    // not recursive, so the children's saved flags stay as they were.
    saveCurrentEnabled(false);
}

// ---------------------------------------------------------------- pressed and disabled images

void QXBase::setSelectedSpriteSuffix(const char* suffix, const char* extra, bool async) {
    // The flag records whether a suffix was given at all, since a null suffix and an empty one
    // both end up as the same stored string.
    _feedback.hasSelectedSuffix = suffix != nullptr;
    PictureNames& names = editPictureNames();
    names.selectedSuffix = suffix ? suffix : "";
    // A null extra keeps the one set earlier; it does not clear it.
    if (extra) names.selectedExtra = extra;
    _feedback.selectedAsync = async;
}

void QXBase::setDisabledSpriteSuffix(const char* suffix, const char* extra) {
    _feedback.hasDisabledSuffix = suffix != nullptr;
    PictureNames& names = editPictureNames();
    names.disabledSuffix = suffix ? suffix : "";
    // As with the selected images, a null extra leaves the earlier value in place.
    if (extra) names.disabledExtra = extra;
}

// ---------------------------------------------------------------- following

void QXBase::followNode(Node* target, const Vec2& offset, bool followScale, bool followRotation) {
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    // The update is scheduled only when following starts and unscheduled only when it ends.
    // Changing from one target to another keeps the running update and replaces the data below.
    // The scheduled function holds a bare this, so it must be unscheduled before this object is
    // destroyed.
    if (target && !_following.node) {
        _scheduledOnSelf = true;
        scheduler->scheduleUpdateFunc(this, [this](float dt) { followUpdate(dt); }, 0, false);
    } else if (!target && _following.node) {
        scheduler->unscheduleUpdate(this);
    }
    // The followed node is held by a counted reference, so the pointer used in followUpdate stays
    // valid even after that node has left the scene.
    _following.node.reset(target);
    _following.offset = offset;
    _following.scale = followScale;
    _following.rotation = followRotation;
}

void QXBase::followUpdate(float) {
    Node* node = nodeInstance();
    Node* target = _following.node.get();
    // While either node is outside a running scene the frame is skipped but the schedule stays, so
    // following resumes by itself when both are back.
    if (!node || !target || !node->isRunning() || !target->isRunning()) return;
    // The target's position goes to world space and then into this node's parent. The offset is
    // added last, so it is measured in the parent's units and not in world units. With a target at
    // world (300, 200), an unscaled parent at (100, 50) and an offset of (10, 0), the node lands
    // on (210, 150).
    Vec2 position = worldPositionOf(target);
    if (Node* parent = node->getParent()) position = parent->convertToNodeSpace(position);
    position += _following.offset;
    // Setters are called only on a real difference, so a target at rest does not make this node's
    // transform be worked out again every frame. Scale and rotation below do the same.
    if (position != node->getPosition()) node->setPosition(position);
    if (_following.scale) {
        Vec2 scale = getScaleFromNode(target);
        if (scale.x != node->getScaleX() || scale.y != node->getScaleY()) node->setScale(scale.x, scale.y);
    }
    if (_following.rotation) {
        Vec2 rotation = getRotationFromNodeXY(target);
        if (rotation.x != node->getRotationSkewX()) node->setRotationSkewX(rotation.x);
        if (rotation.y != node->getRotationSkewY()) node->setRotationSkewY(rotation.y);
    }
}

// ---------------------------------------------------------------- geometry between nodes

void QXBase::setPositionWorld(const Vec2& world) {
    Node* node = nodeInstance();
    // World space can only be converted through a parent, so a node that has not been added yet
    // stays where it is.
    if (node && node->getParent()) node->setPosition(node->getParent()->convertToNodeSpace(world));
}

void QXBase::setPositionFromNode(Node* other) {
    // A node without a parent is ignored here, whereas getPositionFromNode takes its position as a
    // world position.
    if (other && other->getParent()) setPositionWorld(worldPositionOf(other));
}

Vec2 QXBase::getPositionWorld() const {
    Node* node = nodeInstance();
    return node ? worldPositionOf(node) : Vec2::ZERO;
}

Vec2 QXBase::getPositionInNode(Node* n) const {
    Vec2 world = getPositionWorld();
    // A null n means world space.
    return n ? n->convertToNodeSpace(world) : world;
}

Vec2 QXBase::getPositionFromNode(Node* other) const {
    Node* node = nodeInstance();
    if (!node || !other) return Vec2::ZERO;
    // The result is the position to give this node so that it sits on the other one, expressed in
    // this node's parent. Without a parent, the world position is returned.
    Vec2 world = worldPositionOf(other);
    return node->getParent() ? node->getParent()->convertToNodeSpace(world) : world;
}

Vec2 QXBase::getScaleFromNode(Node* other) const {
    Node* node = nodeInstance();
    Vec2 target = QXUtilsHelpers::getNodeToWorldScale(other);
    Vec2 base = QXUtilsHelpers::getNodeToWorldScale(node ? node->getParent() : nullptr);
    // This is the local scale that makes this node as large on screen as the other. If the other
    // has world scale 3 and this node's parent has 2, the result is 1.5, since 2 times 1.5 is 3.
    // The parent's world scale must not be zero on either axis.
    return {target.x / base.x, target.y / base.y};
}

float QXBase::getRotationFromNode(Node* other) const {
    Node* node = nodeInstance();
    // Angles add up along the tree, so the parent's part is taken off: a node at 90 degrees in the
    // world under a parent at 30 needs 60 of its own.
    return QXUtilsHelpers::getNodeToWorldRotation(other) - QXUtilsHelpers::getNodeToWorldRotation(node ? node->getParent() : nullptr);
}

Vec2 QXBase::getRotationFromNodeXY(Node* other) const {
    Node* node = nodeInstance();
    // The same subtraction is done per axis, which followUpdate needs to carry over a skewed
    // target.
    return QXUtilsHelpers::getNodeToWorldRotationXY(other) -
           QXUtilsHelpers::getNodeToWorldRotationXY(node ? node->getParent() : nullptr);
}

Vec2 QXBase::getScaleInNode(Node* n) const {
    // The "In" methods look the other way from the "From" ones: they tell which value this node
    // would need as a child of n to keep its present look. Here n itself is the divisor, not its
    // parent, so its world scale must not be zero.
    Vec2 own = QXUtilsHelpers::getNodeToWorldScale(nodeInstance());
    Vec2 base = QXUtilsHelpers::getNodeToWorldScale(n);
    return {own.x / base.x, own.y / base.y};
}

float QXBase::getRotationInNode(Node* n) const {
    return QXUtilsHelpers::getNodeToWorldRotation(nodeInstance()) - QXUtilsHelpers::getNodeToWorldRotation(n);
}

Vec2 QXBase::getRotationInNodeXY(Node* n) const {
    return QXUtilsHelpers::getNodeToWorldRotationXY(nodeInstance()) - QXUtilsHelpers::getNodeToWorldRotationXY(n);
}

// ---------------------------------------------------------------- cloning

void QXBase::copyProperties(QXBase* src, QXBase* dst, bool copyAll) {
    if (!src || !dst) return;
    Node* from = src->nodeInstance();
    Node* to = dst->nodeInstance();
    if (!from || !to) return;
    // Without copyAll the look and a few basic settings are copied, while the handlers and the
    // move, click, zoom and rotate settings of dst stay its own.
    if (copyAll) {
        dst->setOnTouchAble(src->callbacks().onTouchAble);
        dst->setOnClick(src->callbacks().onClick);
        dst->setOnDoubleClick(src->callbacks().onDoubleClick);
        dst->setOnMoveEnded(src->callbacks().onMoveEnded);
        dst->setOnTouchEnded(src->callbacks().onTouchEnded);
        dst->setOnMoving(src->callbacks().onMoving);
        dst->setOnWillMoveTo(src->callbacks().onWillMoveTo);
    }
    to->setScaleX(from->getScaleX());
    to->setScaleY(from->getScaleY());
    to->setRotationSkewX(from->getRotationSkewX());
    to->setRotationSkewY(from->getRotationSkewY());
    to->setAnchorPoint(from->getAnchorPoint());
    to->setPosition(from->getPosition());
    to->setVisible(from->isVisible());
    to->setName(from->getName());
    if (copyAll) {
        dst->_touchSettings.moveAble = src->_touchSettings.moveAble;
        dst->_touchSettings.horizontalMove = src->_touchSettings.horizontalMove;
        dst->_touchSettings.verticalMove = src->_touchSettings.verticalMove;
        dst->_touchSettings.clickAble = src->_touchSettings.clickAble;
        dst->_touchSettings.touchPriority = src->_touchSettings.touchPriority;
        dst->_touchSettings.swallowTouches = src->_touchSettings.swallowTouches;
        dst->_feedback.moveEffect = src->_feedback.moveEffect;
        dst->_feedback.clickEffect = src->_feedback.clickEffect;
        dst->_feedback.effectColor = src->_feedback.effectColor;
        dst->_feedback.effectOpacity = src->_feedback.effectOpacity;
        dst->_feedback.effectColorEnabled = src->_feedback.effectColorEnabled;
        dst->_feedback.effectOpacityEnabled = src->_feedback.effectOpacityEnabled;
    }
    // A source without a custom touch rectangle leaves the one on dst in place.
    if (src->_touchSettings.customTouchRectOn) dst->setCustomizeTouchRect(src->_touchSettings.customTouchRect, src->_touchSettings.customTouchRectInNodeSpace);
    dst->_feedback.hasSelectedSuffix = src->_feedback.hasSelectedSuffix;
    // If neither side has picture names, nothing is touched. If only dst has them, they are
    // overwritten with those of src. This comes before setIsSelected below, so dst already has its
    // new names when the selected state is set.
    if (src->_pictureNames || dst->_pictureNames) {
        PictureNames& names = dst->editPictureNames();
        names.selectedSuffix = src->pictureNames().selectedSuffix;
        names.selectedExtra = src->pictureNames().selectedExtra;
    }
    // The async setting of src is not taken over, so the copy enters its selected state with async
    // off.
    dst->_feedback.selectedAsync = false;
    dst->setIsSelected(src->isSelected());
    if (copyAll) {
        dst->_touchSettings.zoomAble = src->_touchSettings.zoomAble;
        dst->_touchSettings.zoomMinScale = src->_touchSettings.zoomMinScale;
        dst->_touchSettings.zoomMaxScale = src->_touchSettings.zoomMaxScale;
        dst->_touchSettings.rotateAble = src->_touchSettings.rotateAble;
        // The handler is passed on only after setIsSelected has run, so setting the state during
        // the copy cannot call the handler of src through dst.
        dst->editCallbacks().onSelected = src->callbacks().onSelected;
    }
    // Only the flag of dst itself is set, since its children carry flags of their own.
    dst->setEnabled(src->_touchSettings.enabled, false);
    dst->_touchSettings.invisibleTouchAble = src->_touchSettings.invisibleTouchAble;
    dst->_touchSettings.relativeMove = src->_touchSettings.relativeMove;
    dst->_user.userTag = src->_user.userTag;
}

void QXBase::cloneSubNodes(Node* src, Node* dst, bool copyCallbacks, bool cloneOtherChildren) {
    if (!src || !dst) return;
    forEachChild(src, [&](Node* child) {
        if (QXBase* base = convertToQXBase(child)) {
            // A toolkit child clones itself, along with its own children as the two flags ask, so
            // nothing is positioned here. If its clone fails it is left out and is not tried as a
            // plain child.
            QXBase* copy = base->clone(copyCallbacks, cloneOtherChildren);
            if (Node* copyNode = copy ? copy->nodeInstance() : nullptr)
                dst->addChild(copyNode, child->getLocalZOrder(), child->getTag());
            return;
        }
        // Copies of plain children carry only what copyPlainChild sets up, so placement, rotation,
        // visibility and anchor are added below, and draw order and tag with addChild.
        if (!cloneOtherChildren) return;
        Node* copy = copyPlainChild(child);
        if (!copy) return;
        copy->setPosition(child->getPosition());
        copy->setScale(child->getScale());
        copy->setRotationSkewX(child->getRotationSkewX());
        copy->setRotationSkewY(child->getRotationSkewY());
        copy->setVisible(child->isVisible());
        copy->setAnchorPoint(child->getAnchorPoint());
        dst->addChild(copy, child->getLocalZOrder(), child->getTag());
    });
}

QXBase* QXBase::cloneToNode(Node* parent, int zOrder, bool copyCallbacks, bool cloneOtherChildren) {
    Node* node = nodeInstance();
    if (!node || !parent) return nullptr;
    QXBase* copy = clone(copyCallbacks, cloneOtherChildren);
    Node* copyNode = copy ? copy->nodeInstance() : nullptr;
    if (!copyNode) return nullptr;
    // These values replace the ones clone gave, so the copy appears where the original is on
    // screen, though under another parent. A node with world scale 2 put under a parent with world
    // scale 4 gets 0.5. They are measured on the original, because the copy has no parent yet and
    // so no place in the world.
    copyNode->setPosition(getPositionInNode(parent));
    copyNode->setRotation(getRotationInNode(parent));
    Vec2 scale = getScaleInNode(parent);
    copyNode->setScaleX(scale.x);
    copyNode->setScaleY(scale.y);
    // kKeepZOrder takes the original's local order; other values are used as given.
    parent->addChild(copyNode, zOrder == kKeepZOrder ? node->getLocalZOrder() : zOrder);
    return copy;
}

// ---------------------------------------------------------------- ready-made actions

Action* QXBase::runActionMoveTo(float duration, const Vec2& position, float delaySeconds) {
    Node* node = nodeInstance();
    if (!node) return nullptr;
    FiniteTimeAction* move = engine::MoveTo::create(std::max(duration, 0.0f), position);
    // Without a positive delay the returned action is the bare move, with no sequence around it.
    if (delaySeconds > 0) move = engine::Sequence::create(delay(delaySeconds), move);
    return node->runAction(move);
}

Action* QXBase::runActionMoveIn(float duration, const Vec2& offset, float delaySeconds) {
    Node* node = nodeInstance();
    if (!node) return nullptr;
    // The resting place must be read before the node is shifted. With home at (100, 50) and an
    // offset of (0, -200), the node jumps to (100, -150) at once, stays hidden during the delay,
    // then is shown and slides home.
    const Vec2 home = node->getPosition();
    node->setPosition(home + offset);
    node->setVisible(false);
    return node->runAction(engine::Sequence::create(delay(delaySeconds), engine::Show::create(),
                                                    engine::MoveTo::create(std::max(duration, 0.0f), home)));
}

Action* QXBase::runActionMoveOut(float duration, const Vec2& offset, float delaySeconds) {
    Node* node = nodeInstance();
    if (!node) return nullptr;
    const Vec2 home = node->getPosition();
    // The node is hidden before the last step puts it back, so the return is not seen. It ends
    // invisible at its old position, ready to be shown again. Home is where the node stands at the
    // call, even if another move is under way.
    return node->runAction(engine::Sequence::create(delay(delaySeconds),
                                                    engine::MoveTo::create(std::max(duration, 0.0f), home + offset),
                                                    engine::Hide::create(), engine::MoveTo::create(0, home)));
}

Action* QXBase::runActionDelayRemoveSelf(float delaySeconds) {
    Node* node = nodeInstance();
    if (!node) return nullptr;
    // The removal is an action on the node itself, so stopping the node's actions during the wait
    // cancels it.
    return node->runAction(engine::Sequence::create(delay(delaySeconds), engine::RemoveSelf::create(true)));
}

Action* QXBase::runActionDelay(float delaySeconds, std::function<void()> fn) {
    Node* node = nodeInstance();
    if (!node) return nullptr;
    // The wait belongs to the node's actions: stopping them, which a fade with stopFirst also
    // does, means fn is not called.
    return node->runAction(engine::Sequence::create(delay(delaySeconds), engine::CallFunc::create(std::move(fn))));
}

Action* QXBase::runActionRepeat(float delaySeconds, unsigned int times, std::function<void()> fn) {
    Node* node = nodeInstance();
    if (!node) return nullptr;
    // The delay comes first in each round, so nothing is called at once. With 0.5 seconds and 3
    // times, fn runs at about 0.5, 1.0 and 1.5 seconds.
    auto* body = engine::Sequence::create(delay(delaySeconds), engine::CallFunc::create(std::move(fn)));
    return node->runAction(engine::Repeat::create(body, times));
}

Action* QXBase::runActionRepeatForever(float delaySeconds, std::function<void()> fn) {
    Node* node = nodeInstance();
    if (!node) return nullptr;
    auto* body = engine::Sequence::create(delay(delaySeconds), engine::CallFunc::create(std::move(fn)));
    // This does not end by itself. Keep the returned action to stop it alone, or stop all of the
    // node's actions.
    return node->runAction(engine::RepeatForever::create(body));
}

Action* QXBase::runActionFadeIn(float duration, float delaySeconds, bool show, int depth, bool stopFirst) {
    // The subtree is set to 0 first because runActionFadeTo starts an explicit target such as 255
    // from the current opacity.
    setOpacityAndChildren(0);
    return runActionFadeTo(duration, 255, delaySeconds, show, depth, stopFirst);
}

Action* QXBase::runActionFadeInCurrentOpacity(float duration, float delaySeconds, bool show, int depth,
                                              bool stopFirst) {
    // -1 makes each node fade from 0 to the opacity it has now. After a finished fade out that
    // opacity is 0, so runActionFadeInSavedOpacity is the one that brings such nodes back.
    return runActionFadeTo(duration, -1, delaySeconds, show, depth, stopFirst);
}

Action* QXBase::runActionFadeInSavedOpacity(float duration, float delaySeconds, bool show, int depth, bool stopFirst) {
    // -2 makes each toolkit node fade to its own saved opacity, so the value has to be saved
    // beforehand.
    return runActionFadeTo(duration, -2, delaySeconds, show, depth, stopFirst);
}

Action* QXBase::runActionFadeTo(float duration, int opacity, float delaySeconds, bool show, int depth,
                                bool stopFirst) {
    Node* node = nodeInstance();
    if (!node) return nullptr;
    duration = std::max(duration, 0.0f);
    const bool cascades = node->isCascadeOpacityEnabled();
    Action* own = nullptr;
    // A layer that does not cascade draws nothing itself, so fading it would have no visible
    // effect. It only needs to be shown, and only if it is hidden now. Otherwise own stays null
    // although the children are still faded, so a null result does not mean that nothing was
    // started.
    if (getQXInstanceType() != QXInstanceTypeLayer || cascades) {
        own = fadeNodeTo(node, duration, opacity, _saved.opacity, delaySeconds, show, stopFirst);
    } else if (show && !node->isVisible()) {
        own = node->runAction(engine::Sequence::create(delay(delaySeconds), engine::Show::create()));
    }
    // The children of a cascading node follow its opacity, so actions of their own would fade them
    // twice.
    if (cascades) return own;
    // The depth limits showing, not fading, which goes on down the subtree. With depth 1 and show
    // set, this node and its direct children are shown, while grandchildren fade without being
    // made visible.
    const bool childShow = depth > 0 && show;
    forEachChild(node, [&](Node* child) {
        if (QXBase* base = convertToQXBase(child))
            base->runActionFadeTo(duration, opacity, delaySeconds, childShow, depth - 1, stopFirst);
        else
            fadeNodeTo(child, duration, opacity, 255, delaySeconds, childShow, stopFirst);
    });
    return own;
}

Action* QXBase::runActionFadeOut(float duration, float delaySeconds, bool hide, int depth, bool stopFirst) {
    Node* node = nodeInstance();
    if (!node) return nullptr;
    duration = std::max(duration, 0.0f);
    const bool cascades = node->isCascadeOpacityEnabled();
    auto fadeOutSequence = [&]() {
        // New actions are built on each call, because one action can run on only one node at a
        // time.
        std::vector<FiniteTimeAction*> steps = {delay(delaySeconds), engine::FadeOut::create(duration)};
        if (hide) steps.push_back(engine::Hide::create());
        return engine::Sequence::create(steps);
    };
    Action* own = nullptr;
    if (getQXInstanceType() != QXInstanceTypeLayer || cascades) {
        if (stopFirst) node->stopAllActions();
        own = node->runAction(fadeOutSequence());
    } else if (hide) {
        // The layer waits for the delay and the fade together, so it disappears when its children
        // have finished. With a delay of 1 and a duration of 0.5, it hides after 1.5 seconds;
        // hiding sooner would cut their fade short.
        own = node->runAction(engine::Sequence::create(delay(delaySeconds + duration), engine::Hide::create()));
    }
    if (cascades) return own;
    // The depth works as in runActionFadeTo, this time limiting which toolkit nodes are hidden at
    // the end.
    const bool childHide = depth > 0 && hide;
    forEachChild(node, [&](Node* child) {
        if (QXBase* base = convertToQXBase(child)) {
            // Plain children that are already invisible are skipped, so they keep their opacity
            // and running actions. Toolkit children are called whether visible or not.
            base->runActionFadeOut(duration, delaySeconds, childHide, depth - 1, stopFirst);
        } else if (child->isVisible()) {
            if (stopFirst) child->stopAllActions();
            // Plain children hide by the caller's flag.
            child->runAction(fadeOutSequence());
        }
    });
    return own;
}
