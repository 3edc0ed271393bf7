# powershell completion for sealprint
# Load it with: sealprint completion powershell | Out-String | Invoke-Expression

Register-ArgumentCompleter -Native -CommandName sealprint -ScriptBlock {
    param($wordToComplete, $commandAst, $cursorPosition)

    # An element's text as PowerShell passes it to a program: a constant's value, else the text
    # as typed. Nothing is evaluated. Redirections are no elements.
    $valueOf = {
        param($element)
        if ($element -is [System.Management.Automation.Language.StringConstantExpressionAst]) {
            $element.Value
        } else {
            $element.Extent.Text
        }
    }
    $words = @()
    $current = ''
    $bare = $true
    foreach ($element in @($commandAst.CommandElements | Select-Object -Skip 1)) {
        if ($element.Extent.EndOffset -lt $cursorPosition) {
            $words += & $valueOf $element
        } elseif ($element.Extent.StartOffset -le $cursorPosition) {
            # The whole word under the cursor, which the candidate replaces.
            $current = & $valueOf $element
            $bare = $element.StringConstantType -eq 'BareWord'
            if ($element -is [System.Management.Automation.Language.ExpandableStringExpressionAst]) {
                $current = $wordToComplete
            }
        }
    }
    # PowerShell expands only a bare leading "~" (alone or before "/") in what it passes, so
    # that one is asked for as the home folder; any other leading "~" is a name to it.
    if ($bare -and $current -match '^~(/|$)') {
        $current = $HOME + $current.Substring(1)
    } elseif ($current.StartsWith('~')) {
        $current = './' + $current
    }
    # Before 7.3, PowerShell drops empty arguments to native programs.
    if ($current -eq '' -and $PSVersionTable.PSVersion -lt [version]'7.3') { $current = '""' }

    # A candidate as PowerShell reads it back as that one text: bare where no character means
    # anything to it, else single-quoted with the single quotes doubled. A bare word beginning
    # with one "-" ends at a "." or ":", so such a word is quoted unless letters, digits and "-".
    $quote = {
        param($text)
        if ($text -match '^(--[\p{L}\p{N}_./:=+-]*|-[\p{L}\p{N}_-]+|[\p{L}\p{N}_./:=+][\p{L}\p{N}_./:=+@-]*)$') {
            $text
        } else {
            "'" + ($text -replace "['\u2018\u2019\u201A\u201B]", '$0$0') + "'"
        }
    }

    $lines = @(& sealprint @REQUEST@ @words $current 2>$null)
    $results = @(foreach ($line in ($lines | Select-Object -SkipLast 1)) {
        $name, $description = $line -split "`t", 2
        # The program escapes backslash, tab, line feed and carriage return, and no other text.
        $name = [regex]::Unescape($name)
        if (-not $description) { $description = $name }
        $text = & $quote $name
        [System.Management.Automation.CompletionResult]::new($text, $name, 'ParameterValue', $description)
    })
    if ($results.Count -eq 0) {
        # Without any candidate PowerShell would offer its own file names: keep the word instead.
        $keep = if ($wordToComplete) { $wordToComplete } else { ' ' }
        $results = @([System.Management.Automation.CompletionResult]::new($keep, $keep, 'ParameterValue', $keep))
    }
    $results
}
