// GameLayer: the heads-up display — pause button, lives and stars, level number or
// jungle score, the autorun button — and the jungle's high-score marker.
//
// Positions are on the 480 x 320 grid and multiplied by the layout factors, except where
// a comment says points.
#include <algorithm>

#include "app/AppGlobals.h"
#include "scenery/Background.h"
#include "game/GameLayer.h"
#include "app/GameHelpers.h"
#include "storage/SettingsStore.h"
#include "director/Director.h"

namespace {

using game::store;
using game::storedInt;
using game::grid;


constexpr const char* kHudFont = "Stencil Cargo Army.ttf";
// Points the caption row's plate begins before the caption.
constexpr float kCaptionPlateLead = 12.0f;



eng::RefPtr<eng::MenuItemLabel> menuLabel(const std::string& text, const char* font, float size) {
    auto label = eng::Label::createWithTTF(text, font, size);
    return eng::MenuItemLabel::create(label.get());
}

// A label item's colour does not reach its label by itself.
void colourLabel(eng::MenuItemLabel* item, eng::Color3B colour) {
    item->setColor(colour);
    if (item->getLabel()) item->getLabel()->setColor(colour);
}

} // namespace

void GameLayer::setUpGame(Background* background, eng::Layer* layer) {
    (void)layer; // the scene's top layer; nothing goes there
    m_background = background;
    const bool jungle = m_theme == kJungle;
    HudLayer* hud = m_hudLayer.get();

    m_levelNumberLabel = menuLabel("0", kHudFont, 40);
    m_levelNumberLabel->setPosition(grid(80, 230));
    m_levelNumberLabel->setScale(2.0f, 1.2f);
    m_levelNumberLabel->setTag(25);
    colourLabel(m_levelNumberLabel.get(), eng::Color3B::RED);
    m_levelNumberLabel->setVisible(!jungle);

    m_lifeLabel = eng::Label::createWithTTF(std::to_string(storedInt("Life")), kHudFont, 45);
    m_lifeLabel->setPosition(grid(425, 264));
    m_lifeLabel->setAnchorPoint(eng::Vec2(0.0f, 0.5f));
    m_lifeLabel->setScaleX(1.2f);

    m_starLabel = eng::Label::createWithTTF(std::to_string(storedInt("Star")), kHudFont, 45);
    m_starLabel->setPosition(grid(425, 238));
    m_starLabel->setAnchorPoint(eng::Vec2(0.0f, 0.5f));
    m_starLabel->setScaleX(1.2f);

    m_pauseButton = eng::MenuItemImage::create("1pause_normal1.png", "1pause_active1.png",
                                               [this](eng::Ref* sender) { onPauseBtnClicked(sender); });
    if (m_pauseButton) {
        m_pauseButton->setPosition(grid(30, 260));
        m_pauseButton->setTag(5);
        m_pauseButton->setScale(jungle ? 0.8f : 0.7f);
    }

    m_levelCaption = menuLabel("Level:", kHudFont, 40);
    m_levelCaption->setPosition(grid(40, 230));
    m_levelCaption->setTag(24);
    m_levelCaption->setVisible(!jungle);

    // The number grows to the right from where a single digit centred on its point begins
    // (and never closer than 2 points to the caption's end): centred, "10" to "24" ran
    // into "Level:".
    {
        const eng::Rect digit = m_levelNumberLabel->getBoundingBox(); // "0", scaled
        const eng::Rect caption = m_levelCaption->getBoundingBox();
        m_levelNumberLabel->setAnchorPoint(eng::Vec2(0.0f, 0.5f));
        m_levelNumberLabel->setPositionX(std::max(digit.getMinX(), caption.getMaxX() + 2.0f));
    }

    m_starLifeIcon = eng::MenuItemImage::create("newStar_Lifelevel.png", "newStar_Lifelevel.png");
    if (m_starLifeIcon) {
        m_starLifeIcon->setEnabled(false);
        m_starLifeIcon->setPosition(grid(405, 250));
    }

    // A dark plate under the caption row, so that the red number and the white captions
    // read over any sky. It begins a little before the caption and is centred on it, and
    // is shown with it: in the city it is drawn first in the HUD menu (which takes only
    // menu items for touches and focus), in the jungle first under the score caption.
    m_captionPlate = eng::Sprite::create(jungle ? "scorePlate.png" : "levelPlate.png");

    m_hudMenu = eng::Menu::create();
    for (eng::MenuItem* item : std::initializer_list<eng::MenuItem*>{
             m_pauseButton.get(), m_levelNumberLabel.get(), m_levelCaption.get(), m_starLifeIcon.get()})
        if (item) m_hudMenu->addChild(item);
    m_hudMenu->setPosition(eng::Vec2(0.0f, 0.0f));
    if (m_captionPlate && !jungle) {
        const eng::Rect caption = m_levelCaption->getBoundingBox(); // menu space: the menu stands at (0, 0)
        m_captionPlate->setPosition(caption.getMinX() - kCaptionPlateLead + m_captionPlate->getContentSize().width / 2,
                                    caption.getMidY());
        m_hudMenu->addChild(m_captionPlate.get(), -1);
    }
    if (hud) hud->addChild(m_hudMenu.get(), 2);
    // The counts join the HUD after the menu, at the same z: they are drawn after it, on
    // the dark plate the star-and-life icon spreads under them.
    if (hud) hud->addChild(m_lifeLabel.get(), 2);
    if (hud) hud->addChild(m_starLabel.get(), 2);

    if (jungle) {
        m_scoreCaption = eng::Label::createWithTTF("Score:", kHudFont, 40);
        m_scoreCaption->setPosition(grid(230, 280));
        if (hud) hud->addChild(m_scoreCaption.get());
        m_scoreCaption->setPosition(eng::Vec2(40.0f * mXOffsetFactor, m_levelNumberLabel->getPositionY()));
        if (m_captionPlate) { // in the caption's own space, its text's box from (0, 0)
            m_captionPlate->setPosition(-kCaptionPlateLead + m_captionPlate->getContentSize().width / 2,
                                        m_scoreCaption->getContentSize().height / 2);
            m_scoreCaption->addChild(m_captionPlate.get(), -1);
        }

        m_scoreDigits = eng::LabelAtlas::create("0", "num_strip_ml.png", 22, 52, '.');
        if (m_scoreDigits) {
            m_scoreDigits->setPosition(grid(220, 280));
            if (hud) hud->addChild(m_scoreDigits.get(), 15);
            m_scoreDigits->setScaleX(1.2f);
            // x on the grid; y 4 points above the level number label.
            m_scoreDigits->setPosition(
                eng::Vec2(72.0f * mXOffsetFactor, m_levelNumberLabel->getPositionY() + 4.0f));
            m_scoreDigits->setAnchorPoint(eng::Vec2(0.0f, 0.5f));
        }
    }

    m_autorunButton = eng::Sprite::create("autorun.png");
    if (m_autorunButton) {
        m_autorunButton->setPosition(grid(430, 150));
        m_autorunButton->setScale(0.3f);
        if (hud) hud->addChild(m_autorunButton.get());

        // In the button's own coordinates, no factors.
        m_autorunCountLabel = menuLabel("0", "Marker Felt.ttf", 120);
        colourLabel(m_autorunCountLabel.get(), eng::Color3B::GREEN);
        m_autorunCountLabel->setEnabled(false);
        const eng::Size size = m_autorunButton->getContentSize();
        m_autorunCountLabel->setPosition(eng::Vec2(size.width / 4.0f, size.height / 2.0f));
        m_autorunButton->addChild(m_autorunCountLabel.get());
    }

    setAutoRunCount(storedInt("AutoRunCount"));
}

void GameLayer::createAutorunMessageLabel() {
    m_autorunMessageLabel = menuLabel("He Will Run Himself", "LithosPro-Regular.ttf", 70);
    colourLabel(m_autorunMessageLabel.get(), eng::Color3B::WHITE);
    m_autorunMessageLabel->setPosition(grid(240, 70));
    m_autorunMessageLabel->setVisible(false);
    if (m_hudLayer) m_hudLayer->addChild(m_autorunMessageLabel.get(), 30);
    // White letters over whatever passes behind the lower middle of the screen (lit
    // windows, the sky): a translucent dark plate under them, shown with them.
    m_autorunMessagePlate = eng::Sprite::create("messagePlate.png");
    if (m_autorunMessagePlate) m_autorunMessageLabel->addChild(m_autorunMessagePlate.get(), -1);
    setAutorunMessage("He Will Run Himself");
}

void GameLayer::setAutorunMessage(const char* text) {
    if (!m_autorunMessageLabel) return;
    m_autorunMessageLabel->setString(text);
    if (!m_autorunMessagePlate) return;
    // As wide as the words and 20 points either side (the plate's art is a plain rounded
    // bar, drawn for the longest message, so narrowing it only tightens its ends).
    constexpr float kPad = 20.0f;
    const eng::Size size = m_autorunMessageLabel->getContentSize();
    const float art = m_autorunMessagePlate->getContentSize().width;
    m_autorunMessagePlate->setPosition(size.width / 2, size.height / 2);
    if (art > 0.0f) m_autorunMessagePlate->setScaleX(std::min(1.0f, (size.width + 2 * kPad) / art));
}

void GameLayer::createHighScoreMarker() {
    m_highScoreMarker = eng::Sprite::create("score.png");
    if (!m_highScoreMarker) return;
    m_highScoreMarker->setPosition(grid(0, 160));
    m_highScoreMarker->setScale(1.0f);
    m_highScoreMarker->setVisible(false);
    if (m_unscaledLayer) m_unscaledLayer->addChild(m_highScoreMarker.get(), 10);
}

void GameLayer::placeHighScoreMarker() {
    if (!m_highScoreMarker) return;
    const int highScore = store() ? static_cast<int>(store()->getFloatForKey("HighScore")) : 0;
    // The product is formed in integers before the division: 24.5 score points per 100
    // grid units.
    const int ahead = (highScore - storedInt("ScoreAtFlag")) * 100;
    const float x = m_attemptStart.x * mXOffsetFactor + (static_cast<float>(ahead) / 24.5f) * mXOffsetFactor;
    m_highScoreMarker->setPosition(eng::Vec2(x, 160.0f * mYOffsetFactor));
}

void GameLayer::SetStarCount1(int n) {
    showHudCount(m_starLabel.get(), n);
}

void GameLayer::SetHeartCount(int n) {
    showHudCount(m_lifeLabel.get(), n < 0 ? 0 : n);
}

void GameLayer::showHudCount(eng::Label* label, int value) {
    if (!label) return;
    label->setString(std::to_string(value));
    // Read left to right from its point at scale x 1.2; "1670" still fits, a longer count
    // is narrowed so that it ends 6 points inside the screen rather than past its edge.
    constexpr float kScaleX = 1.2f, kEdgeMargin = 6.0f;
    const float room = eng::Director::getInstance()->getWinSize().width - kEdgeMargin - label->getPositionX();
    const float width = label->getContentSize().width;
    label->setScaleX(width * kScaleX > room && width > 0.0f && room > 0.0f ? room / width : kScaleX);
}

void GameLayer::setAutoRunCount(int n) {
    if (m_autorunCountLabel) m_autorunCountLabel->setString(std::to_string(n));
}

void GameLayer::Score(float) {
    m_score += 1.0f;
    if (m_scoreDigits) m_scoreDigits->setString(std::to_string(static_cast<int>(m_score)));
}
