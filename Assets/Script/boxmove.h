// boxmove: the pan camera of one view. It pans the camera sideways and up and down within
// bounds, turns drags into pan directions, shows a short-lived tap effect, drifts back after
// a clear, and, on "Main Camera" only, picks the forest fake view's differences.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

class GameManager;
class LightManager;
class spin1;

class boxmove : public engine::Behaviour {
    SPOTFAKE_TYPE(boxmove)
private:
    glm::vec3 at{0};  // a record of the camera's position; nothing reads it

public:
    float limit = 0;     // horizontal pan so far (positive: to the camera's right)
    float limit_ud = 0;  // vertical pan so far (positive: up)
    int sride = 0;       // bound of limit: 40 when zoomed in, else 25
    int topdown = 0;     // bound of limit_ud: same rule
    std::shared_ptr<engine::Material> light_e;  // the highlight material
    engine::Ref<spin1> move;                    // the rig "Camerabox(Fake)left"
    engine::Ref<LightManager> l_manager;        // the marker lists
    engine::Ref<GameManager> manager;           // the play controller
    engine::Ref<engine::GameObject> cube;       // the tap effect template
    // Counterparts in the true view, stages 1 to 5.
    std::vector<engine::Ref<engine::GameObject>> T_forest1, T_forest2, T_forest3, T_forest4, T_forest5;
    bool chill = false;                      // while set a release shows no effect and picks nothing
    engine::Ref<engine::Camera> mainCamera;  // places the tap effect

private:
    // Keywords of the fake view, stages 1 to 5.
    std::vector<std::string> Fake_f, Fake_f2, Fake_f3, Fake_f4, Fake_f5;
    glm::vec3 mouseStartPos{0};  // pointer position when the press began

public:
    bool right = false;  // pan to the camera's right
    bool left = false;
    bool top = false;
    bool down = false;
    bool isUI = false;  // this press is or was over an on-screen control

    boxmove();

    void Start() override;
    void Update() override;
    void Reset_P();
    void btn_up();

private:
    void movement();
    bool swipe();  // false: the frame's work ends here
    void release();
    void tapEffect();
    void drift();
    void pick();
    void moveAlong(const glm::vec3& axis, float a, bool vertical);
    void setDirection(bool r, bool l, bool t, bool d);
};
