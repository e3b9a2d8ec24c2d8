-- The screen's script: run once when it is loaded (tag 3), which defines the
-- functions the screen's actions name. The GUI calls Minimal_OnClick when
-- the button BTN_CLICK is pressed (its on_press in screen.gui).

clicks = 0

function Minimal_OnClick()
  clicks = clicks + 1
  local times = clicks == 1 and "once" or (clicks .. " times")
  M2DGUI_SetElementParam("L_CLICKS", "text", "The button was clicked " .. times .. ".")
  M2D_LOG_AddEntry("Minimal: the button was clicked " .. times)
end
