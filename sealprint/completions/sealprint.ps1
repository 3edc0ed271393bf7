# powershell completion for sealprint
# Load it with: sealprint completion powershell | Out-String | Invoke-Expression

Register-ArgumentCompleter -Native -CommandName sealprint -ScriptBlock {
    param($wordToComplete, $commandAst, $cursorPosition)

    # The words before the cursor as PowerShell passes them to a program: a constant's value,
    # else the text as typed. Nothing is evaluated. Redirections are no elements. Plain loops:
    # the pipeline's cmdlets cost a tenth of a second on a long line.
    $constant = [System.Management.Automation.Language.StringConstantExpressionAst]
    $elements = $commandAst.CommandElements
    $under = $null
    $words = @(for ($index = 1; $index -lt $elements.Count; $index++) {
        $element = $elements[$index]
        if ($element.Extent.EndOffset -lt $cursorPosition) {
            if ($element -is $constant) { $element.Value } else { $element.Extent.Text }
        } elseif ($null -eq $under -and $element.Extent.StartOffset -le $cursorPosition) {
            $under = $element
        }
    })
    # The whole word under the cursor, which the candidate replaces.
    $current = ''
    $bare = $true
    if ($under -is $constant) {
        $current = $under.Value
        $bare = $under.StringConstantType -eq 'BareWord'
    } elseif ($null -ne $under) {
        # PowerShell's own reading of it, as far as it can go without running anything.
        $current = $wordToComplete
        $bare = $false
    }
    # PowerShell expands only a bare leading "~" (alone or before "/") in what it passes, so
    # that one is asked for as the home folder; any other leading "~" is a name to it.
    if ($bare -and $current -match '^~(/|$)') {
        $current = $HOME + $current.Substring(1)
    } elseif ($current.StartsWith('~')) {
        $current = './' + $current
    }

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

    # On standard input, each NUL-terminated: words of any length, empty ones too, reach the
    # program. PowerShell ends the text with a line feed, which is no field.
    $request = -join @(foreach ($word in @($words) + $current) { $word + "`0" })
    $lines = @($request | & sealprint @REQUEST@ powershell 2>$null)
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
