-- Vantrel's screen scripts: the pages of the help window, the hint on the
-- empty board, the results shown in the end-of-board dialogs, and the name
-- box that keeps the keyboard while the best-time dialog is open.
-- The GUI data binds these functions by name.

-- {==== Help pages ============================================================

local helpPages = { "TILE_HLP_PAGE1", "TILE_HLP_PAGE2" }
local helpPage = 1

local function ShowHelpPage(fp_page)
  helpPage = fp_page
  for i = 1, #helpPages do
    M2DGUI_SetElementParam(helpPages[i], "visible", i == helpPage)
  end
  M2DGUI_SetElementParam("L_HLP_PAGE", "text", helpPage .. " / " .. #helpPages)
  M2DGUI_ExecuteElementCommand("BTN_HLP_PREV", helpPage > 1 and 3 or 4)
  M2DGUI_ExecuteElementCommand("BTN_HLP_NEXT", helpPage < #helpPages and 3 or 4)
end

function Vantrel_HelpNext()
  if helpPage < #helpPages then ShowHelpPage(helpPage + 1) end
end

function Vantrel_HelpPrev()
  if helpPage > 1 then ShowHelpPage(helpPage - 1) end
end

-- }====

-- {==== Main screen ===========================================================

-- The board's flex element reports every frame. The hint on the empty board
-- goes away for good once the clock's frame is shown, which the game does
-- when it deals the first board. The label is only touched on a change.
local hintShown = true

function Vantrel_OnBoardUpdate(x, y, w, h, r, g, b, a, visible, enabled)
  local dealt = M2DGUI_GetElementParam("TILE_MW_TIME", "visible")
  if hintShown == dealt then
    hintShown = not dealt
    M2DGUI_SetElementParam("L_MW_HINT", "visible", hintShown)
  end
end

-- }====

-- {==== End-of-board dialogs ==================================================

-- The dialogs repeat what the main screen shows: the clock has stopped on
-- the board's time, and the best-result labels hold the best so far.
function Vantrel_OnCompleteUpdate(x, y, w, h, r, g, b, a, visible, enabled)
  M2DGUI_SetElementParam("L_CMP_TIME", "text", M2DGUI_GetElementParam("L_MW_TIME_TIME", "text"))
  M2DGUI_SetElementParam("L_CMP_BEST", "text",
    "Best: " .. M2DGUI_GetElementParam("L_MW_BESTRESULT_TIME", "text") ..
    "  by " .. M2DGUI_GetElementParam("L_MW_BESTRESULT_NAME", "text"))
end

function Vantrel_OnHighscoreUpdate(x, y, w, h, r, g, b, a, visible, enabled)
  M2DGUI_SetElementParam("L_HS_TIME", "text", M2DGUI_GetElementParam("L_MW_TIME_TIME", "text"))
end

-- A click beside the name box or Enter takes its focus away; it gets it
-- back on the next frame, so typing always goes into the name.
function Vantrel_KeepNameFocus()
  M2DGUI_ExecuteElementCommand("TBX_HS_NAME", 3, 0.01)
end

-- }====

ShowHelpPage(1)
